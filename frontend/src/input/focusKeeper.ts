import { focusables } from './navigation'

// When the focused control is taken away (the play button gives way to "Загрузка…" and then
// to the stop button, a card leaves the list), the browser drops the focus to the page itself
// and a player without a mouse loses their place. The focus goes instead to the first control
// that turns up in the nearest part of the page that is still there, as soon as one does.
// `wanted` says whether to do so now; `moveTo` focuses the control it is given, or the one
// that stands for it.
export function keepFocus(
  root: HTMLElement,
  wanted: () => boolean,
  moveTo: (element: HTMLElement) => void,
): () => void {
  let lost: { element: HTMLElement; ancestors: HTMLElement[] } | null = null

  const remember = (event: FocusEvent) => {
    if (!(event.target instanceof HTMLElement)) return
    const ancestors: HTMLElement[] = []
    for (let node = event.target.parentElement; node !== null && node !== root; node = node.parentElement) {
      ancestors.push(node)
    }
    lost = { element: event.target, ancestors }
  }

  const observer = new MutationObserver(() => {
    if (lost === null || lost.element.isConnected) return
    const current = document.activeElement
    if ((current !== null && current !== document.body) || !wanted()) {
      lost = null
      return
    }
    const home = lost.ancestors.find((node) => node.isConnected)
    if (home === undefined) {
      lost = null
      return
    }
    const next = focusables(home)[0]
    if (next !== undefined) moveTo(next)
  })

  root.addEventListener('focusin', remember)
  observer.observe(root, { childList: true, subtree: true })
  return () => {
    root.removeEventListener('focusin', remember)
    observer.disconnect()
  }
}
