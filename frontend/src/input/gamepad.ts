import { bindings, repeats, type Action } from './bindings'

// What the reader needs of a `Gamepad`: tests and the browser tests hand in plain objects.
export interface PadState {
  readonly index: number
  readonly connected: boolean
  readonly buttons: ReadonlyArray<{ readonly pressed: boolean }>
  readonly axes: readonly number[]
}

// A held direction repeats, first after a pause long enough for a single press to stay one.
export const repeatDelay = 400
export const repeatInterval = 130
// The stick counts as pushed past `stickPressed` and as let go below `stickReleased`, so that
// a stick resting near the line does not flutter between the two.
export const stickPressed = 0.5
export const stickReleased = 0.35

interface Held {
  // When a held action fires again; Infinity for one that does not repeat.
  next: number
}

// Turns successive readings of the controllers into actions: one when a button goes down, and
// repeats while a direction is held. A controller's first reading only notes what is held:
// the browser reveals a controller when one of its buttons is pressed, and that press must
// not act on whatever happens to be focused.
export function createPadReader() {
  const pads = new Map<number, Map<Action, Held>>()

  function heldActions(pad: PadState, before: Map<Action, Held>): Set<Action> {
    const held = new Set<Action>()
    const [x = 0, y = 0] = pad.axes
    for (const binding of bindings) {
      if (binding.buttons.some((button) => pad.buttons[button]?.pressed === true)) {
        held.add(binding.action)
        continue
      }
      if (binding.stick === undefined) continue
      const [axis, sign] = binding.stick
      const value = (pad.axes[axis] ?? 0) * sign
      // Only the stick's stronger axis counts, so a slightly slanted push moves one way.
      const dominant = Math.abs(axis === 0 ? x : y) >= Math.abs(axis === 0 ? y : x)
      const threshold = before.has(binding.action) ? stickReleased : stickPressed
      if (dominant && value > threshold) held.add(binding.action)
    }
    return held
  }

  return function read(readings: ReadonlyArray<PadState | null>, now: number): Action[] {
    const fired: Action[] = []
    const seen = new Set<number>()
    for (const pad of readings) {
      if (pad === null || !pad.connected) continue
      seen.add(pad.index)
      const before = pads.get(pad.index)
      const after = new Map<Action, Held>()
      for (const action of heldActions(pad, before ?? new Map())) {
        const previous = before?.get(action)
        if (before === undefined) {
          after.set(action, { next: Infinity })
        } else if (previous === undefined) {
          fired.push(action)
          after.set(action, { next: repeats(action) ? now + repeatDelay : Infinity })
        } else if (now >= previous.next) {
          fired.push(action)
          after.set(action, { next: now + repeatInterval })
        } else {
          after.set(action, previous)
        }
      }
      pads.set(pad.index, after)
    }
    for (const index of pads.keys()) if (!seen.has(index)) pads.delete(index)
    return fired
  }
}

export interface PadSource {
  // The controllers as the browser reports them now.
  pads: () => ReadonlyArray<PadState | null>
  // Whether the player is looking at this window: a controller used in the game behind or in
  // front of it must not steer the launcher.
  focused: () => boolean
  frame: (callback: (now: number) => void) => number
  cancelFrame: (handle: number) => void
  // Where the browser announces controllers that come and go.
  events: Pick<EventTarget, 'addEventListener' | 'removeEventListener'>
}

// The browser's own controllers, read once per drawn frame. Tests replace the parts.
export function browserPads(): PadSource {
  return {
    pads: () => (typeof navigator.getGamepads === 'function' ? navigator.getGamepads() : []),
    focused: () => document.hasFocus(),
    frame: (callback) => requestAnimationFrame(callback),
    cancelFrame: (handle) => cancelAnimationFrame(handle),
    events: window,
  }
}

// Reads the controllers while at least one is connected and passes on what they ask for.
// Nothing runs while none is: the browser announces the first one with "gamepadconnected".
// Returns the function that stops it.
export function pollGamepads(source: PadSource, onAction: (action: Action) => void): () => void {
  const read = createPadReader()
  let handle: number | undefined

  const tick = (now: number) => {
    handle = undefined
    const readings = source.pads()
    const actions = read(readings, now)
    if (source.focused()) actions.forEach(onAction)
    if (readings.some((pad) => pad !== null && pad.connected)) handle = source.frame(tick)
  }
  const wake = () => {
    if (handle === undefined) handle = source.frame(tick)
  }

  source.events.addEventListener('gamepadconnected', wake)
  wake()
  return () => {
    source.events.removeEventListener('gamepadconnected', wake)
    if (handle !== undefined) source.cancelFrame(handle)
    handle = undefined
  }
}
