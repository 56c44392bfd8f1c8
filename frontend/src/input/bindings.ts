// What a key or a controller button means to the page. Keys and buttons lead to the same
// actions, and this table is the one place that says which: everything else works on actions.

export type Direction = 'up' | 'down' | 'left' | 'right'
export type Action = Direction | 'activate' | 'cancel' | 'previousView' | 'nextView'

// Buttons and axes of the Gamepad API's standard layout (a controller in the Xbox arrangement).
export const padButton = {
  a: 0,
  b: 1,
  leftShoulder: 4,
  rightShoulder: 5,
  dpadUp: 12,
  dpadDown: 13,
  dpadLeft: 14,
  dpadRight: 15,
} as const

export const stickAxis = { x: 0, y: 1 } as const

export interface Binding {
  action: Action
  // `KeyboardEvent.key` values; "Ctrl+" in front asks for the Control key held with it.
  keys: readonly string[]
  buttons: readonly number[]
  // The left stick pushed this way (axis, sign) counts as one of the action's buttons.
  stick?: readonly [axis: number, sign: -1 | 1]
  // Held down, the action repeats (the keyboard repeats on its own).
  repeats: boolean
}

// A direction: its arrow key, its D-pad button, and the left stick pushed the same way.
const move = (action: Direction, key: string, button: number, axis: number, sign: -1 | 1): Binding => ({
  action,
  keys: [key],
  buttons: [button],
  stick: [axis, sign],
  repeats: true,
})

export const bindings: readonly Binding[] = [
  move('up', 'ArrowUp', padButton.dpadUp, stickAxis.y, -1),
  move('down', 'ArrowDown', padButton.dpadDown, stickAxis.y, 1),
  move('left', 'ArrowLeft', padButton.dpadLeft, stickAxis.x, -1),
  move('right', 'ArrowRight', padButton.dpadRight, stickAxis.x, 1),
  { action: 'activate', keys: ['Enter'], buttons: [padButton.a], repeats: false },
  { action: 'cancel', keys: ['Escape'], buttons: [padButton.b], repeats: false },
  { action: 'previousView', keys: ['Ctrl+PageUp'], buttons: [padButton.leftShoulder], repeats: false },
  { action: 'nextView', keys: ['Ctrl+PageDown'], buttons: [padButton.rightShoulder], repeats: false },
]

export type KeyPress = Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'altKey' | 'metaKey' | 'shiftKey'>

// The action of a key press, or null. A key held with a modifier that its binding does not
// name is some other shortcut, not ours.
export function actionForKey(press: KeyPress): Action | null {
  if (press.altKey || press.metaKey || press.shiftKey) return null
  const chord = press.ctrlKey ? `Ctrl+${press.key}` : press.key
  return bindings.find((binding) => binding.keys.includes(chord))?.action ?? null
}

export function actionForButton(button: number): Action | null {
  return bindings.find((binding) => binding.buttons.includes(button))?.action ?? null
}

export function repeats(action: Action): boolean {
  return bindings.find((binding) => binding.action === action)?.repeats ?? false
}
