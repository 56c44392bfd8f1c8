import type { Direction } from './bindings'

// Moving the focus by direction across whatever the window shows, the way a television menu
// moves: to the nearest control that way. Everything here reads the laid-out page.

export interface Box {
  left: number
  top: number
  right: number
  bottom: number
}

// The gap from `origin` to `box` along `direction`, and how far apart they lie across it;
// null when `box` does not lie that way.
function distances(origin: Box, box: Box, direction: Direction): { along: number; across: number } | null {
  // Boxes that touch (a shared border) still count as lying beside each other.
  const slack = 1
  const vertical = direction === 'up' || direction === 'down'
  let along: number
  if (direction === 'down') along = box.top - origin.bottom
  else if (direction === 'up') along = origin.top - box.bottom
  else if (direction === 'right') along = box.left - origin.right
  else along = origin.left - box.right
  if (along < -slack) return null
  const [start, end, otherStart, otherEnd] = vertical
    ? [origin.left, origin.right, box.left, box.right]
    : [origin.top, origin.bottom, box.top, box.bottom]
  const across = Math.max(0, otherStart - end, start - otherEnd)
  return { along: Math.max(0, along), across }
}

const centre = (box: Box, vertical: boolean) =>
  vertical ? (box.left + box.right) / 2 : (box.top + box.bottom) / 2

// The index of the box nearest to `origin` in `direction`, or -1. Lying off to the side
// counts double, so that a control straight ahead wins over a nearer one off the line; of two
// equally near, the one whose middle lines up better wins.
export function nearestBox(origin: Box, boxes: readonly Box[], direction: Direction): number {
  const vertical = direction === 'up' || direction === 'down'
  let best = -1
  let bestScore = Infinity
  let bestOffset = Infinity
  boxes.forEach((box, index) => {
    const measured = distances(origin, box, direction)
    if (measured === null) return
    const score = measured.along + 2 * measured.across
    const offset = Math.abs(centre(box, vertical) - centre(origin, vertical))
    if (score < bestScore || (score === bestScore && offset < bestOffset)) {
      best = index
      bestScore = score
      bestOffset = offset
    }
  })
  return best
}

const focusableSelector = 'button, input, select, textarea, a[href], [tabindex]'

// Everything the focus can move to by direction: enabled controls and the elements that
// carry a tab index (also -1: the cards of the server list take turns being the tab stop).
export function focusables(within: ParentNode): HTMLElement[] {
  return Array.from(within.querySelectorAll<HTMLElement>(focusableSelector)).filter(
    (element) =>
      !element.matches(':disabled') &&
      element.getClientRects().length > 0 &&
      getComputedStyle(element).visibility !== 'hidden',
  )
}

export function nearestInDirection(
  from: Element,
  within: ParentNode,
  direction: Direction,
): HTMLElement | null {
  const candidates = focusables(within).filter((element) => element !== from && !element.contains(from))
  const index = nearestBox(
    from.getBoundingClientRect(),
    candidates.map((element) => element.getBoundingClientRect()),
    direction,
  )
  return candidates[index] ?? null
}

function scroller(element: Element): HTMLElement | null {
  for (let node = element.parentElement; node !== null; node = node.parentElement) {
    const overflow = getComputedStyle(node).overflowY
    if ((overflow === 'auto' || overflow === 'scroll') && node.scrollHeight > node.clientHeight) return node
  }
  return null
}

// A focused element taller than what its scrolling area shows (a long news item) is read by
// scrolling through it before the focus moves on. True when it scrolled.
export function scrollThrough(element: Element, direction: Direction): boolean {
  if (direction !== 'up' && direction !== 'down') return false
  const area = scroller(element)
  if (area === null) return false
  const box = element.getBoundingClientRect()
  const view = area.getBoundingClientRect()
  const step = Math.round(area.clientHeight * 0.6)
  const hidden = direction === 'down' ? box.bottom - view.bottom : view.top - box.top
  if (hidden <= 1) return false
  area.scrollBy({ top: (direction === 'down' ? 1 : -1) * Math.min(step, Math.ceil(hidden)) })
  return true
}

// Focuses `element` with the ring shown and brings it into view within its scrolling area.
// `focusVisible`, not yet in TypeScript's DOM types, asks for the ring where no key press led
// to the focus: a controller's.
export function focusOn(element: HTMLElement) {
  element.focus({ preventScroll: true, focusVisible: true } as FocusOptions)
  element.scrollIntoView({ block: 'nearest', inline: 'nearest' })
}
