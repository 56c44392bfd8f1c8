import { nextTick } from 'vue'
import type { Page, ViewId } from '../state/page'
import { serverKey } from '../state/servers'
import { navItems } from '../state/views'
import type { Action, Direction } from './bindings'
import { focusOn, focusables, nearestInDirection, scrollThrough } from './navigation'

// Where an action came from: the keyboard, whose keys some controls handle themselves, or a
// controller, which only ever speaks through these actions.
export type Source = 'keys' | 'pad'

const fieldSelector = 'input, textarea, select, [contenteditable]'
const controlSelector = `button, a[href], ${fieldSelector}`

// What each action does on the page. `perform` answers whether the action was taken up; an
// action left alone goes on to the browser (Enter on a button presses it, the arrows move the
// caret in a text field).
export function createCommands(page: Page, root: HTMLElement) {
  const { state } = page

  const focused = (): HTMLElement | null => {
    const element = document.activeElement
    return element instanceof HTMLElement && element !== root && root.contains(element) ? element : null
  }
  const cards = () => Array.from(root.querySelectorAll<HTMLElement>('.srv'))
  const cardOf = (key: string) => cards().find((card) => card.dataset.key === key) ?? null
  // The one card in the tab order: the selected server's.
  const tabStopCard = () => root.querySelector<HTMLElement>('.srv[tabindex="0"]')

  // Where the focus lands in a view: the selected card of the list, the first news item, the
  // first field of the settings.
  function entry(): HTMLElement | null {
    const content = root.querySelector('.content')
    if (content === null) return null
    if (state.view === 'play') return tabStopCard() ?? focusables(content)[0] ?? null
    return focusables(content.querySelector('.scroll') ?? content)[0] ?? null
  }

  // A list is entered at its selected card and the side bar at its active item, wherever the
  // focus comes from.
  function landing(target: HTMLElement, from: HTMLElement | null): HTMLElement {
    if (target.matches('.srv') && !from?.matches('.srv')) return tabStopCard() ?? target
    if (target.closest('.side') !== null && from?.closest('.side') == null) {
      return root.querySelector<HTMLElement>('.navitem.active') ?? target
    }
    return target
  }

  function focusAfterRender(find: () => HTMLElement | null) {
    void nextTick(() => {
      const element = find()
      if (element !== null) focusOn(element)
    })
  }

  function showView(view: ViewId) {
    page.show(view)
    focusAfterRender(entry)
  }

  // Up and down on a card choose the server above or below, in the order the list shows them
  // (group by group); the focus follows the choice.
  function stepThroughList(card: HTMLElement, direction: Direction): boolean {
    if (direction !== 'up' && direction !== 'down') return false
    const order = page.groups.value.flatMap((group) => group.servers)
    const index = order.findIndex((server) => serverKey(server) === card.dataset.key)
    const next = index < 0 ? undefined : order[index + (direction === 'down' ? 1 : -1)]
    if (next === undefined) return false
    page.selectServer(next)
    focusAfterRender(() => cardOf(serverKey(next)))
    return true
  }

  function move(direction: Direction, source: Source): boolean {
    const from = focused()
    if (from === null) {
      const start = entry()
      if (start !== null) focusOn(start)
      return true
    }
    // The caret's keys stay with a text field; a controller has no caret to move.
    if (source === 'keys' && from.matches(fieldSelector) && (direction === 'left' || direction === 'right')) {
      return false
    }
    if (from.matches('.srv') && stepThroughList(from, direction)) return true
    if (scrollThrough(from, direction)) return true
    const target = nearestInDirection(from, root, direction)
    if (target !== null) focusOn(landing(target, from))
    return true
  }

  // Plays the selected server. A running game or a launch under way is left as it is: the
  // action button, not a card, is what stops the game.
  function play() {
    if (state.running || state.modLoading) return
    void page.togglePlay()
  }

  function activate(source: Source): boolean {
    const from = focused()
    if (from === null) {
      if (state.view !== 'play') return false
      play()
      return true
    }
    if (from.matches('.srv')) {
      const server = state.servers.find((entry) => serverKey(entry) === from.dataset.key)
      if (server !== undefined) page.selectServer(server)
      play()
      return true
    }
    // The keyboard presses buttons and follows links itself.
    if (source === 'keys') return false
    if (!from.matches(fieldSelector) && from.matches(controlSelector)) from.click()
    return true
  }

  // Undoes the most recent thing that can be undone, the least costly first: the message on
  // screen, the download of a launch under way, then the detour into another view.
  function cancel(): boolean {
    if (state.toastText !== '') {
      page.dismissToast()
      return true
    }
    if (state.modLoading) {
      void page.cancelLaunch()
      return true
    }
    if (state.view !== 'play') {
      showView('play')
      return true
    }
    return false
  }

  function switchView(step: 1 | -1): boolean {
    // Any view but play and news shows the settings.
    const shown = state.view === 'play' || state.view === 'news' ? state.view : 'settings'
    const index = navItems.findIndex((item) => item.id === shown)
    const next = navItems[(index + step + navItems.length) % navItems.length]
    if (next !== undefined) showView(next.id)
    return true
  }

  function perform(action: Action, source: Source): boolean {
    switch (action) {
      case 'up':
      case 'down':
      case 'left':
      case 'right':
        return move(action, source)
      case 'activate':
        return activate(source)
      case 'cancel':
        return cancel()
      case 'previousView':
        return switchView(-1)
      case 'nextView':
        return switchView(1)
    }
  }

  return { perform, landing }
}
