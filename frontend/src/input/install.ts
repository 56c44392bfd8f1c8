import { onMounted, onUnmounted, type Ref } from 'vue'
import type { Page } from '../state/page'
import { actionForKey, repeats, type Action } from './bindings'
import { createCommands, type Source } from './commands'
import { keepFocus } from './focusKeeper'
import { browserPads, pollGamepads, type PadSource } from './gamepad'
import { focusOn } from './navigation'

// How the player last moved about: by keys or a controller, which show the focus ring, or by
// pointer, which does not. The style sheet reads it from the document's `data-input`.
type Modality = 'keys' | 'pointer'

function setModality(modality: Modality) {
  document.documentElement.dataset.input = modality
}

// Lets the page be used without a mouse: keys and a controller lead to the same actions.
// Returns the function that takes it all down again.
export function installInput(page: Page, root: HTMLElement, pads: PadSource = browserPads()): () => void {
  const commands = createCommands(page, root)
  const perform = (action: Action, source: Source) => {
    setModality('keys')
    return commands.perform(action, source)
  }

  const onKey = (event: KeyboardEvent) => {
    if (event.defaultPrevented || event.isComposing) return
    setModality('keys')
    const action = actionForKey(event)
    if (action === null || (event.repeat && !repeats(action))) return
    if (perform(action, 'keys')) event.preventDefault()
  }
  const onPointer = () => setModality('pointer')

  window.addEventListener('keydown', onKey)
  window.addEventListener('pointerdown', onPointer, true)
  const stopPads = pollGamepads(pads, (action) => void perform(action, 'pad'))
  const stopKeeping = keepFocus(
    root,
    () => document.documentElement.dataset.input === 'keys',
    (element) => focusOn(commands.landing(element, null)),
  )
  return () => {
    window.removeEventListener('keydown', onKey)
    window.removeEventListener('pointerdown', onPointer, true)
    stopPads()
    stopKeeping()
  }
}

// For the root view: input is handled while `root` is mounted.
export function useInput(page: Page, root: Readonly<Ref<HTMLElement | null>>) {
  let uninstall = (): void => {}
  onMounted(() => {
    if (root.value !== null) uninstall = installInput(page, root.value)
  })
  onUnmounted(() => uninstall())
}
