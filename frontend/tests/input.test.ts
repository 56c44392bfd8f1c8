import { flushPromises } from '@vue/test-utils'
import { describe, expect, test } from 'vitest'
import { actionForButton, actionForKey, bindings, padButton, type Action } from '../src/input/bindings'
import { createPadReader, pollGamepads, type PadSource, type PadState } from '../src/input/gamepad'
import { nearestBox, type Box } from '../src/input/navigation'
import { server } from './fixtures'
import { useRootView } from './rootView'

describe('bindings', () => {
  test.each([
    [{ key: 'ArrowUp' }, 'up'],
    [{ key: 'ArrowDown' }, 'down'],
    [{ key: 'ArrowLeft' }, 'left'],
    [{ key: 'ArrowRight' }, 'right'],
    [{ key: 'Enter' }, 'activate'],
    [{ key: 'Escape' }, 'cancel'],
    [{ key: 'PageUp', ctrlKey: true }, 'previousView'],
    [{ key: 'PageDown', ctrlKey: true }, 'nextView'],
    // Not ours: the plain page keys scroll, and a modifier makes another shortcut.
    [{ key: 'PageDown' }, null],
    [{ key: 'ArrowDown', shiftKey: true }, null],
    [{ key: 'ArrowLeft', altKey: true }, null],
    [{ key: 'ArrowUp', ctrlKey: true }, null],
    [{ key: 'PageUp', ctrlKey: true, shiftKey: true }, null],
    [{ key: 'Tab' }, null],
    [{ key: ' ' }, null],
    [{ key: 'a' }, null],
  ])('%o is %s', (press, action) => {
    expect(actionForKey({ ctrlKey: false, altKey: false, metaKey: false, shiftKey: false, ...press })).toBe(
      action,
    )
  })

  test('the controller buttons stand for the keys', () => {
    const buttons = Object.fromEntries(
      Object.entries(padButton).map(([name, index]) => [name, actionForButton(index)]),
    )
    expect(buttons).toEqual({
      a: 'activate',
      b: 'cancel',
      leftShoulder: 'previousView',
      rightShoulder: 'nextView',
      dpadUp: 'up',
      dpadDown: 'down',
      dpadLeft: 'left',
      dpadRight: 'right',
    })
    // X, Y, the triggers, Select and Start do nothing.
    expect([2, 3, 6, 7, 8, 9].map(actionForButton)).toEqual([null, null, null, null, null, null])
    for (const binding of bindings) {
      expect(binding.keys.length, binding.action).toBeGreaterThan(0)
      expect(binding.buttons.length, binding.action).toBeGreaterThan(0)
    }
  })
})

// A standard controller with the given buttons held and its left stick at `stick`.
function pad(held: number[] = [], stick: [number, number] = [0, 0], index = 0): PadState {
  return {
    index,
    connected: true,
    buttons: Array.from({ length: 17 }, (_, button) => ({ pressed: held.includes(button) })),
    axes: [...stick, 0, 0],
  }
}

describe('controller reader', () => {
  const { a, dpadDown, dpadRight } = padButton

  test('a button acts once when it goes down; what is held when a controller appears waits for its release', () => {
    const read = createPadReader()
    expect(read([pad([a, dpadDown])], 0)).toEqual([])
    expect(read([pad([a, dpadDown])], 1000)).toEqual([])
    expect(read([pad([dpadDown])], 1016)).toEqual([])
    expect(read([pad([a, dpadDown])], 1032)).toEqual(['activate'])
    expect(read([pad([a, dpadDown])], 5000)).toEqual([])
    expect(read([pad()], 5016)).toEqual([])
    expect(read([pad([dpadDown])], 5032)).toEqual(['down'])
  })

  test('a held direction repeats after 400 ms, then every 130 ms, until let go', () => {
    const read = createPadReader()
    read([pad()], 0)
    const fired: Array<[number, Action[]]> = []
    for (let now = 16; now <= 800; now += 16) fired.push([now, read([pad([dpadDown])], now)])
    expect(fired.filter(([, actions]) => actions.length > 0)).toEqual([
      [16, ['down']],
      [416, ['down']],
      [560, ['down']],
      [704, ['down']],
    ])
    expect(read([pad()], 816)).toEqual([])
    expect(read([pad([dpadDown])], 832)).toEqual(['down'])
    // After a long stall between two readings, one repeat, not a burst to catch up.
    expect(read([pad([dpadDown])], 5000)).toEqual(['down'])
    expect(read([pad([dpadDown])], 5016)).toEqual([])
  })

  test('the stick: its stronger axis, pressed past one half, let go below 0.35', () => {
    const read = createPadReader()
    read([pad()], 0)
    const steps: Array<[[number, number], Action[]]> = [
      [[0, 0.45], []],
      [[0, 0.6], ['down']],
      [[0, 0.4], []],
      [[0, 0.3], []],
      [[0, 0.45], []],
      [[0.7, 0.6], ['right']],
      [[-0.2, -0.9], ['up']],
      [[0, 0], []],
    ]
    steps.forEach(([stick, expected], step) =>
      expect(read([pad([], stick)], 16 * (step + 1)), `${stick}`).toEqual(expected),
    )
    // The D-pad and the stick held the same way are one hold.
    expect(read([pad([dpadRight], [0.9, 0])], 500)).toEqual(['right'])
    expect(read([pad([], [0.9, 0])], 516)).toEqual([])
  })

  test('controllers are read apart; one that leaves and comes back starts afresh', () => {
    const read = createPadReader()
    read([pad([], [0, 0], 0), null], 0)
    expect(read([pad([], [0, 0], 0), pad([a], [0, 0], 1)], 16)).toEqual([])
    expect(read([pad([a], [0, 0], 0), pad([a], [0, 0], 1)], 32)).toEqual(['activate'])
    expect(read([pad([a], [0, 0], 0), null], 48)).toEqual([])
    expect(read([pad([a], [0, 0], 0), pad([], [0, 0], 1)], 64)).toEqual([])
    expect(read([pad([], [0, 0], 0), pad([a], [0, 0], 1)], 80)).toEqual(['activate'])
    expect(read([{ ...pad([dpadDown]), connected: false }], 96)).toEqual([])
  })
})

describe('controller polling', () => {
  function source(readings: { pads: Array<PadState | null>; focused: boolean }) {
    const events = new EventTarget()
    const frames: Array<(now: number) => void> = []
    const cancelled: number[] = []
    const parts: PadSource = {
      pads: () => readings.pads,
      focused: () => readings.focused,
      frame: (callback) => frames.push(callback),
      cancelFrame: (handle) => void cancelled.push(handle),
      events,
    }
    const runFrame = (now: number) => frames.splice(0).forEach((callback) => callback(now))
    return { parts, events, frames, cancelled, runFrame }
  }

  test('reads while a controller is connected, acts only while the window has the focus, and stops', () => {
    const readings = { pads: [null] as Array<PadState | null>, focused: true }
    const { parts, events, frames, cancelled, runFrame } = source(readings)
    const actions: Action[] = []
    const stop = pollGamepads(parts, (action) => actions.push(action))
    runFrame(0)
    expect(frames).toHaveLength(0)

    readings.pads = [pad()]
    events.dispatchEvent(new Event('gamepadconnected'))
    events.dispatchEvent(new Event('gamepadconnected'))
    expect(frames).toHaveLength(1)
    runFrame(16)
    readings.pads = [pad([padButton.a])]
    runFrame(32)
    // Pressed and let go while the player is in another window: nothing, and no press left over.
    readings.focused = false
    readings.pads = [pad([padButton.b])]
    runFrame(48)
    readings.focused = true
    runFrame(64)
    readings.pads = [pad()]
    runFrame(80)
    expect(actions).toEqual(['activate'])

    readings.pads = [null]
    runFrame(96)
    expect(frames).toHaveLength(0)
    readings.pads = [pad()]
    events.dispatchEvent(new Event('gamepadconnected'))
    expect(frames).toHaveLength(1)
    stop()
    expect(cancelled).toHaveLength(1)
    events.dispatchEvent(new Event('gamepadconnected'))
    expect(frames).toHaveLength(1)
  })
})

describe('nearest control by direction', () => {
  const box = (left: number, top: number, width: number, height: number): Box => ({
    left,
    top,
    right: left + width,
    bottom: top + height,
  })
  const origin = box(100, 100, 100, 40)

  test.each([
    { name: 'nothing that way', boxes: [box(100, 0, 100, 40)], direction: 'down', expected: -1 },
    {
      name: 'straight below beats nearer off to the side',
      boxes: [box(260, 150, 100, 40), box(100, 200, 100, 40)],
      direction: 'down',
      expected: 1,
    },
    {
      name: 'the nearer of two in line',
      boxes: [box(100, 300, 100, 40), box(100, 150, 100, 40)],
      direction: 'down',
      expected: 1,
    },
    { name: 'one sharing a border counts', boxes: [box(100, 140, 100, 40)], direction: 'down', expected: 0 },
    {
      name: 'overlapping across, the better-centred of equals',
      boxes: [box(150, 160, 300, 40), box(90, 160, 120, 40)],
      direction: 'down',
      expected: 1,
    },
    {
      name: 'right, not what lies behind',
      boxes: [box(0, 100, 50, 40), box(260, 120, 50, 40)],
      direction: 'right',
      expected: 1,
    },
    {
      name: 'up, not what overlaps',
      boxes: [box(120, 110, 40, 20), box(100, 20, 100, 40)],
      direction: 'up',
      expected: 1,
    },
  ] as const)('$name', ({ boxes, direction, expected }) => {
    expect(nearestBox(origin, boxes, direction)).toBe(expected)
  })
})

describe('on the page', () => {
  const mountRoot = useRootView({
    GetServers: () => [
      server(1, { category: 'X' }),
      server(2, { category: 'Y' }),
      server(3, { category: 'X' }),
    ],
    GetInfo: () => ({ news: [{ date: '', title: 'Вайп', body: 'В субботу.' }] }),
  })

  // Presses a key on whatever has the focus; true when the page took it up.
  async function press(key: string, init: KeyboardEventInit = {}) {
    const target = document.activeElement ?? document.body
    const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...init })
    target.dispatchEvent(event)
    await flushPromises()
    return event.defaultPrevented
  }

  const focusedLabel = () => {
    const element = document.activeElement as HTMLElement | null
    if (element === null || element === document.body) return null
    return element.matches('.srv') ? element.querySelector('.srv-name span')?.textContent : element.className
  }
  const view = () => document.querySelector('.hero h1')?.textContent

  test('the list is one tab stop, and up and down walk it in the order shown, group by group', async () => {
    const { root } = await mountRoot()
    const stops = () => root.findAll('.srv').map((card) => card.attributes('tabindex'))
    expect(root.findAll('.srv').map((card) => card.attributes('data-key'))).toEqual([
      '10.0.0.1:1',
      '10.0.0.1:3',
      '10.0.0.1:2',
    ])
    expect(stops()).toEqual(['0', '-1', '-1'])

    expect(await press('ArrowDown')).toBe(true)
    expect(focusedLabel()).toBe('S1')
    const walked: Array<string | null | undefined> = []
    for (const key of ['ArrowDown', 'ArrowDown', 'ArrowUp', 'ArrowUp']) {
      await press(key)
      walked.push(focusedLabel())
      expect(root.get('.srv.sel').text()).toContain(focusedLabel())
    }
    expect(walked).toEqual(['S3', 'S2', 'S3', 'S1'])
    expect(stops()).toEqual(['0', '-1', '-1'])
    await press('ArrowDown')
    expect(stops()).toEqual(['-1', '0', '-1'])
    expect(root.get('.sel-name strong').text()).toBe('S3')
  })

  test('Enter on a card plays it once; while the game runs or mods load it starts nothing', async () => {
    let finish: () => void = () => undefined
    const { bridge } = await mountRoot({
      LaunchGame: () => new Promise<void>((resolve) => (finish = resolve)),
    })
    await press('ArrowDown')
    await press('ArrowDown')
    expect(await press('Enter')).toBe(true)
    expect(await press('Enter')).toBe(true)
    finish()
    await flushPromises()
    expect(bridge.calls('LaunchGame').map(([host, port]) => `${host}:${port}`)).toEqual(['10.0.0.1:3'])
    expect(document.querySelector('button.stop')).not.toBeNull()
    await press('Enter')
    expect(bridge.calls('StopGame')).toEqual([])
    expect(bridge.calls('LaunchGame')).toHaveLength(1)
  })

  test('Enter on a card of a modded server while its mods load starts nothing more', async () => {
    const { bridge } = await mountRoot({
      GetServers: () => [server(1, { mods: [{ id: '1', name: 'CF' }] })],
      LaunchGame: () => new Promise(() => undefined),
    })
    await press('ArrowDown')
    await press('Enter')
    expect(document.querySelector('button.play')?.textContent?.trim()).toBe('Загрузка…')
    await press('Enter')
    expect(bridge.calls('LaunchGame')).toHaveLength(1)
  })

  test('keys that a control handles itself are left to it', async () => {
    const { root } = await mountRoot()
    // Enter presses a button by itself; the page does not press it a second time.
    ;(root.get('.refresh').element as HTMLElement).focus()
    expect(await press('Enter')).toBe(false)
    await root.findAll('.navitem')[2]!.trigger('click')
    const nick = root.get('input.nick').element as HTMLInputElement
    nick.focus()
    expect(await press('ArrowLeft')).toBe(false)
    expect(await press('ArrowRight')).toBe(false)
    expect(await press('Enter')).toBe(false)
    // A word still being composed keeps every key.
    expect(await press('Escape', { isComposing: true })).toBe(false)
    expect(view()).toBe('Настройки')
    // A held Escape goes back once, not on every repeat.
    expect(await press('Escape', { repeat: true })).toBe(false)
    expect(view()).toBe('Настройки')
  })

  test('Escape dismisses the toast first, then leads back to the list; in the list it is left alone', async () => {
    const { root } = await mountRoot({
      LaunchGame: () => {
        throw 'Steam не запущен'
      },
    })
    await press('Enter')
    expect(root.get('.toast').text()).toBe('Ошибка: Steam не запущен')
    await press('PageDown', { ctrlKey: true })
    expect(view()).toBe('Новости')
    expect(await press('Escape')).toBe(true)
    expect(root.find('.toast').exists()).toBe(false)
    expect(view()).toBe('Новости')
    expect(await press('Escape')).toBe(true)
    expect(view()).toBe('Выбери сервер и заходи')
    expect(focusedLabel()).toBe('S1')
    expect(await press('Escape')).toBe(false)
  })

  test('Escape ends the download of a launch under way', async () => {
    let cancelled = 0
    let finish: () => void = () => undefined
    const { root } = await mountRoot({
      GetServers: () => [server(1, { mods: [{ id: '1', name: 'CF' }] })],
      LaunchGame: () => new Promise<void>((resolve) => (finish = resolve)),
      CancelLaunch: () => {
        cancelled += 1
        finish()
      },
    })
    await press('Enter')
    expect(root.get('button.play').text()).toBe('Загрузка…')
    expect(await press('Escape')).toBe(true)
    expect(cancelled).toBe(1)
    expect(root.find('button.cancel').exists()).toBe(false)
  })

  test('Ctrl+PageDown and Ctrl+PageUp switch views in the side bar order, round and round', async () => {
    await mountRoot()
    const seen: string[] = []
    for (const key of ['PageDown', 'PageDown', 'PageDown', 'PageUp']) {
      await press(key, { ctrlKey: true })
      seen.push(`${view()} ${focusedLabel()}`)
    }
    expect(seen).toEqual(['Новости news', 'Настройки nick', 'Выбери сервер и заходи S1', 'Настройки nick'])
  })

  test('keys show the focus ring, a pointer hides it', async () => {
    await mountRoot()
    await press('Tab')
    expect(document.documentElement.dataset.input).toBe('keys')
    document.body.dispatchEvent(new Event('pointerdown', { bubbles: true }))
    expect(document.documentElement.dataset.input).toBe('pointer')
  })

  test('the focus follows the action button through a launch with mods, and only for keys', async () => {
    let finish: () => void = () => undefined
    const { root } = await mountRoot({
      GetServers: () => [server(1, { mods: [{ id: '1', name: 'CF' }] })],
      LaunchGame: () => new Promise<void>((resolve) => (finish = resolve)),
      StopGame: () => undefined,
    })
    await press('Tab')
    ;(root.get('button.play').element as HTMLElement).focus()
    await root.get('button.play').trigger('click')
    await flushPromises()
    expect(root.get('button.play').text()).toBe('Загрузка…')
    // While the mods load, the one control left to act on is the cancel button.
    expect(focusedLabel()).toBe('cancel')
    finish()
    await flushPromises()
    expect(focusedLabel()).toBe('stop')

    // A player with a mouse keeps the browser's own ways.
    document.body.dispatchEvent(new Event('pointerdown', { bubbles: true }))
    await root.get('button.stop').trigger('click')
    await flushPromises()
    expect(root.find('button.stop').exists()).toBe(false)
    expect(focusedLabel()).toBe(null)
  })
})
