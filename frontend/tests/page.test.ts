import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest'
import type { DiscordPresence, ListProgress, ModProgress, ServerStatus, UpdateProgress } from '../src/records'
import { createPage } from '../src/state/page'
import { installBridge, removeBridge, settle, type Handler } from './fakeBridge'
import { server } from './fixtures'

const t0 = Date.parse('2026-09-01T18:00:00Z')

function progress(fields: Partial<ModProgress>): ModProgress {
  return { active: true, done: 0, total: 2, current: 'CF', pct: 0, ...fields }
}

function deferred<T>() {
  let resolve!: (value: T) => void
  let reject!: (reason: unknown) => void
  const promise = new Promise<T>((ok, fail) => {
    resolve = ok
    reject = fail
  })
  return { promise, resolve, reject }
}

function setup(handlers: Record<string, Handler> = {}) {
  const bridge = installBridge(handlers)
  const page = createPage()
  const presences = () => bridge.calls('SetDiscordActivity').map(([p]) => p as DiscordPresence)
  return { bridge, page, presences, lastPresence: () => presences().at(-1) }
}

beforeEach(() => {
  vi.useFakeTimers()
  vi.setSystemTime(t0)
})

afterEach(() => {
  vi.useRealTimers()
  removeBridge()
})

describe('refreshServers', () => {
  test('is busy only while the list is empty, selects the first server once, sends the presence', async () => {
    const reply = deferred<ServerStatus[]>()
    const { page, bridge, lastPresence } = setup({ GetServers: () => reply.promise })
    const refreshing = page.refreshServers()
    expect(page.state.loading).toBe(true)
    reply.resolve([server(1), server(2)])
    await refreshing
    expect(page.state.loading).toBe(false)
    expect(page.state.selectedKey).toBe('10.0.0.1:1')
    expect(lastPresence()?.details).toBe('В лаунчере')

    bridge.handlers.GetServers = () => new Promise(() => undefined)
    void page.refreshServers()
    expect(page.state.loading).toBe(false)
  })

  test('keeps the selection by key and falls back to the first server without marking it', async () => {
    const { page, bridge } = setup({ GetServers: () => [server(1), server(2)] })
    await page.refreshServers()
    page.selectServer(page.state.servers[1]!)
    bridge.handlers.GetServers = () => [server(3), server(2), server(1)]
    await page.refreshServers()
    expect(page.state.selectedKey).toBe('10.0.0.1:2')
    expect(page.selectedServer.value?.port).toBe(2)
    bridge.handlers.GetServers = () => [server(3), server(1)]
    await page.refreshServers()
    expect(page.state.selectedKey).toBe('10.0.0.1:2')
    expect(page.selectedServer.value?.port).toBe(3)
  })

  test.each([
    {
      name: 'a failed call',
      reply: () => {
        throw 'no'
      },
    },
    { name: 'a result that is not a list', reply: () => ({ servers: [] }) },
    { name: 'a null result', reply: () => null },
  ])('$name leaves the list, ends the busy state and still sends the presence', async ({ reply }) => {
    const { page, bridge, presences } = setup({ GetServers: () => [server(1)] })
    await page.refreshServers()
    bridge.handlers.GetServers = reply
    await page.refreshServers()
    expect(page.state.servers.map((s) => s.port)).toEqual([1])
    expect(page.state.loading).toBe(false)
    expect(presences()).toHaveLength(2)
  })

  test('counts failures across refreshes: online, silent, silent', async () => {
    const { page, bridge } = setup({ GetServers: () => [server(1, { players: 9 })] })
    await page.refreshServers()
    bridge.handlers.GetServers = () => [server(1, { online: false, players: 0 })]
    await page.refreshServers()
    expect(page.state.servers[0]).toMatchObject({ online: true, players: 9 })
    await page.refreshServers()
    expect(page.state.servers[0]).toMatchObject({ online: false, players: 0 })
  })
})

describe('list progress', () => {
  const pending = (port: number) => server(port, { online: false, pending: true, map: '', players: 0 })
  const stateOf = (s: ServerStatus) => (s.pending === true ? 'pending' : s.online ? 'online' : 'offline')
  const cards = (page: ReturnType<typeof createPage>) =>
    page.state.servers.map((s) => `${s.port}:${stateOf(s)}`)

  test('shows each server as soon as the back end knows it, while GetServers still waits', async () => {
    const reply = deferred<ServerStatus[]>()
    let answer: ListProgress = { active: true, servers: [pending(1), pending(2)], earlierVisitAt: 0 }
    const { page, bridge } = setup({ GetServers: () => reply.promise, GetListProgress: () => answer })
    const refreshing = page.refreshServers()
    await vi.advanceTimersByTimeAsync(0)
    expect(cards(page)).toEqual(['1:pending', '2:pending'])
    expect(page.state.selectedKey).toBe('10.0.0.1:1')
    expect(page.state.loading).toBe(true)

    answer = { active: true, servers: [server(1), pending(2)], earlierVisitAt: 1_765_903_200 }
    await vi.advanceTimersByTimeAsync(250)
    expect(cards(page)).toEqual(['1:online', '2:pending'])
    expect(page.state.info.earlierVisitAt).toBe(1_765_903_200)

    reply.resolve([server(1), server(2, { online: false })])
    await refreshing
    expect(cards(page)).toEqual(['1:online', '2:offline'])
    expect(page.state.loading).toBe(false)
    // The watch ends with the refresh, and a late answer cannot bring a pending card back.
    const asked = bridge.calls('GetListProgress').length
    await vi.advanceTimersByTimeAsync(1_000)
    expect(bridge.calls('GetListProgress')).toHaveLength(asked)
  })

  test('an answer of no running refresh, or one that says nothing yet, changes nothing', async () => {
    const reply = deferred<ServerStatus[]>()
    let answer: ListProgress = { active: false, servers: [server(9)], earlierVisitAt: 5 }
    const { page } = setup({ GetServers: () => reply.promise, GetListProgress: () => answer })
    const refreshing = page.refreshServers()
    await vi.advanceTimersByTimeAsync(0)
    expect(page.state.servers).toEqual([])
    answer = { active: true, servers: [], earlierVisitAt: 0 }
    await vi.advanceTimersByTimeAsync(250)
    expect(page.state.info.earlierVisitAt).toBe(0)
    reply.resolve([server(1)])
    await refreshing
    expect(cards(page)).toEqual(['1:online'])
  })

  test('a refresh too quick for the watch still tells whether the list is an earlier visit\'s', async () => {
    let earlierVisitAt = 1_765_903_200
    const { page } = setup({
      GetServers: () => [server(1)],
      GetListProgress: () => ({ active: false, servers: [server(1)], earlierVisitAt }),
    })
    await page.refreshServers()
    await vi.advanceTimersByTimeAsync(0)
    expect(page.state.info.earlierVisitAt).toBe(1_765_903_200)
    // The site is back.
    earlierVisitAt = 0
    await page.refreshServers()
    await vi.advanceTimersByTimeAsync(0)
    expect(page.state.info.earlierVisitAt).toBe(0)
  })

  test('a failed refresh keeps what it learnt and drops the cards it never did', async () => {
    const reply = deferred<ServerStatus[]>()
    const { page } = setup({
      GetServers: () => reply.promise,
      GetListProgress: () => ({ active: true, servers: [server(1), pending(2)], earlierVisitAt: 0 }),
    })
    const refreshing = page.refreshServers()
    await vi.advanceTimersByTimeAsync(0)
    reply.reject('сбой')
    await refreshing
    expect(cards(page)).toEqual(['1:online'])
    expect(page.state.loading).toBe(false)
  })
})

describe('the selected server\'s own list', () => {
  test('is asked at most once a minute, again after a failure, and never of an offline server', async () => {
    const list = { mods: [{ id: '1', name: 'CF' }], dlc: [], description: '' }
    let answer: () => unknown = () => list
    const { page, bridge } = setup({
      GetServers: () => [server(1), server(2, { online: false })],
      GetServerRules: () => answer(),
    })
    await page.refreshServers()
    await vi.advanceTimersByTimeAsync(0)
    expect(bridge.calls('GetServerRules')).toEqual([['10.0.0.1', 2]])
    expect(page.state.rules['10.0.0.1:1']).toEqual(list)

    await page.refreshServers()
    await vi.advanceTimersByTimeAsync(59_000)
    await page.refreshServers()
    expect(bridge.calls('GetServerRules')).toHaveLength(1)

    answer = () => {
      throw 'timed out'
    }
    await vi.advanceTimersByTimeAsync(1_000)
    await page.refreshServers()
    await vi.advanceTimersByTimeAsync(0)
    expect(bridge.calls('GetServerRules')).toHaveLength(2)
    // The list on screen stays; the next refresh asks again at once.
    expect(page.state.rules['10.0.0.1:1']).toEqual(list)
    await page.refreshServers()
    expect(bridge.calls('GetServerRules')).toHaveLength(3)

    page.selectServer(page.state.servers[1]!)
    await vi.advanceTimersByTimeAsync(0)
    await page.refreshServers()
    expect(bridge.calls('GetServerRules')).toHaveLength(3)
    page.dispose()
  })
})

describe('start-up and polling', () => {
  test('loads everything, then polls the list every 60 s and waits on the game until disposed', async () => {
    const { page, bridge } = setup({
      GetServers: () => [server(1)],
      // Nothing changes: the back end answers after its minute.
      WaitForGameRunning: (wasRunning) => new Promise((resolve) => setTimeout(() => resolve(wasRunning), 60_000)),
    })
    page.start()
    await vi.advanceTimersByTimeAsync(0)
    for (const method of ['GetServers', 'GetInfo', 'GetConfig', 'GetSteamUser', 'IsGameRunning'])
      expect(bridge.calls(method), method).toHaveLength(1)
    await vi.advanceTimersByTimeAsync(60_000)
    expect(bridge.calls('GetServers')).toHaveLength(2)
    // One wait, begun 3 s after start and still under way; no look every 3 s meanwhile.
    expect(bridge.calls('WaitForGameRunning')).toEqual([[false]])
    await vi.advanceTimersByTimeAsync(60_000)
    expect(bridge.calls('WaitForGameRunning')).toEqual([[false], [false]])
    page.dispose()
    await vi.advanceTimersByTimeAsync(120_000)
    expect(bridge.calls('GetServers')).toHaveLength(3)
    expect(bridge.calls('WaitForGameRunning')).toHaveLength(2)
    expect(bridge.calls('IsGameRunning')).toHaveLength(1)
    expect(bridge.calls('GetInfo')).toHaveLength(1)
  })

  test('opens on the server last played once the marks have arrived, else on the first', async () => {
    const marks = deferred<unknown>()
    const { page } = setup({
      GetServers: () => [server(1), server(2), server(3)],
      GetServerMarks: () => marks.promise,
    })
    page.start()
    await vi.advanceTimersByTimeAsync(0)
    expect(page.state.selectedKey).toBe(null)
    marks.resolve({ lastServer: '10.0.0.1:2', favourites: ['10.0.0.1:3'] })
    await vi.advanceTimersByTimeAsync(0)
    expect(page.state.selectedKey).toBe('10.0.0.1:2')
    expect(page.groups.value[0]!.servers.map((s) => s.port)).toEqual([3, 1, 2])
    page.dispose()

    for (const reply of [
      () => ({ lastServer: '10.0.0.9:1', favourites: null }),
      () => {
        throw 'unreadable'
      },
    ]) {
      const other = setup({ GetServers: () => [server(1), server(2)], GetServerMarks: reply })
      other.page.start()
      await vi.advanceTimersByTimeAsync(0)
      expect(other.page.state.selectedKey).toBe('10.0.0.1:1')
      expect(other.page.state.favourites).toEqual([])
      other.page.dispose()
    }
  })

  test('asks for the account only once the settings have arrived, and adopts the Steam nick', async () => {
    const config = deferred<unknown>()
    const { page, bridge } = setup({
      GetConfig: () => config.promise,
      GetSteamUser: () => ({ steamId: '1', nick: '  Sniper Wolf ', avatar: 'data:image/png;base64,AA==' }),
    })
    page.start()
    await vi.advanceTimersByTimeAsync(0)
    expect(bridge.calls('GetSteamUser')).toHaveLength(0)
    config.resolve({ nick: '', gamePath: 'D:\\DayZ\\DayZ_x64.exe' })
    await vi.advanceTimersByTimeAsync(0)
    expect(page.state.settings).toEqual({
      nick: 'Sniper Wolf',
      gamePath: 'D:\\DayZ\\DayZ_x64.exe',
      params: '',
    })
    expect(page.state.account.avatar).toBe('data:image/png;base64,AA==')
    expect(page.displayName.value).toBe('  Sniper Wolf ')
    expect(bridge.calls('SaveConfig')).toHaveLength(0)
    page.dispose()
  })

  test.each([
    { name: 'a stored nick stays', config: () => ({ nick: 'Mine' }), nick: 'Mine' },
    {
      name: 'a failed settings load still loads the account',
      config: () => {
        throw 'broken'
      },
      nick: 'Sniper',
    },
  ])('$name', async ({ config, nick }) => {
    const { page } = setup({ GetConfig: config, GetSteamUser: () => ({ nick: 'Sniper' }) })
    page.start()
    await vi.advanceTimersByTimeAsync(0)
    expect(page.state.settings.nick).toBe(nick)
    expect(page.state.account).toEqual({ steamId: '', nick: 'Sniper', avatar: '' })
    page.dispose()
  })

  test('a failed account load leaves the chip on the settings nick', async () => {
    const { page } = setup({
      GetSteamUser: () => {
        throw 'x'
      },
    })
    await page.loadAccount()
    expect(page.displayName.value).toBe('Survivor')
    expect(page.avatarLetter.value).toBe('S')
  })
})

describe('loadInfo', () => {
  test.each([
    { news: null, shown: [] },
    { news: undefined, shown: [] },
    { news: [], shown: [] },
    { news: [{ date: '', title: 'T', body: 'B' }], shown: [{ date: '', title: 'T', body: 'B' }] },
  ])('news $news is shown as $shown', async ({ news, shown }) => {
    const { page } = setup({
      GetInfo: () => ({ currentVersion: '1.4.0', latestVersion: '1.5.0', updateAvailable: true, news }),
    })
    await page.loadInfo()
    expect(page.state.info).toEqual({
      currentVersion: '1.4.0',
      latestVersion: '1.5.0',
      updateAvailable: true,
      downloadUrl: '',
      news: shown,
      earlierVisitAt: 0,
    })
  })

  test('a failed load keeps the empty info', async () => {
    const { page } = setup({
      GetInfo: () => {
        throw 'x'
      },
    })
    await page.loadInfo()
    expect(page.state.info).toEqual({
      currentVersion: '',
      latestVersion: '',
      updateAvailable: false,
      downloadUrl: '',
      news: [],
      earlierVisitAt: 0,
    })
  })
})

describe('checkRunning', () => {
  test('a game already running at start-up counts from that check', async () => {
    const { page, lastPresence } = setup({ GetServers: () => [server(1)], IsGameRunning: () => true })
    await page.refreshServers()
    await page.checkRunning()
    expect(page.state.running).toBe(true)
    expect(lastPresence()).toMatchObject({ details: 'S1', state: 'Chernarus · 12/60', startTs: t0 / 1000 })
  })

  test('a failed check changes nothing', async () => {
    const { page, presences } = setup({
      IsGameRunning: () => {
        throw 'x'
      },
    })
    await page.checkRunning()
    expect(page.state.running).toBe(false)
    expect(presences()).toHaveLength(0)
  })

  test('after a launch the game counts as running for 30 s even when unseen', async () => {
    const { page, bridge, lastPresence } = setup({
      GetServers: () => [server(1)],
      IsGameRunning: () => false,
    })
    await page.refreshServers()
    await page.togglePlay()
    expect(page.state.running).toBe(true)
    const started = lastPresence()?.startTs
    expect(started).toBe(t0 / 1000)

    await vi.advanceTimersByTimeAsync(29_999)
    await page.checkRunning()
    expect(page.state.running).toBe(true)
    expect(lastPresence()?.startTs).toBe(started)

    await vi.advanceTimersByTimeAsync(1)
    await page.checkRunning()
    expect(page.state.running).toBe(false)
    expect(lastPresence()?.details).toBe('В лаунчере')
    expect(bridge.calls('LaunchGame')).toEqual([['10.0.0.1', 1, 'Survivor', []]])
  })

  test('the watch waits on what the back end last said and shows its answer at once', async () => {
    const answers: Array<ReturnType<typeof deferred<boolean>>> = []
    const { page, bridge, lastPresence } = setup({
      GetServers: () => [server(1)],
      IsGameRunning: () => false,
      WaitForGameRunning: () => {
        answers.push(deferred<boolean>())
        return answers.at(-1)!.promise
      },
    })
    page.start()
    await vi.advanceTimersByTimeAsync(3_000)
    expect(bridge.calls('WaitForGameRunning')).toEqual([[false]])
    answers[0]!.resolve(true)
    await vi.advanceTimersByTimeAsync(0)
    expect(page.state.running).toBe(true)
    expect(lastPresence()).toMatchObject({ details: 'S1' })

    await vi.advanceTimersByTimeAsync(3_000)
    expect(bridge.calls('WaitForGameRunning')).toEqual([[false], [true]])
    answers[1]!.resolve(false)
    await vi.advanceTimersByTimeAsync(0)
    expect(page.state.running).toBe(false)
    expect(lastPresence()?.details).toBe('В лаунчере')
    page.dispose()
  })

  test('a launch whose game never shows ends its grace on time, whatever wait is under way', async () => {
    const { page, bridge } = setup({
      GetServers: () => [server(1)],
      IsGameRunning: () => false,
      WaitForGameRunning: () => new Promise(() => undefined),
    })
    page.start()
    await vi.advanceTimersByTimeAsync(3_000)
    await page.togglePlay()
    expect(page.state.running).toBe(true)
    await vi.advanceTimersByTimeAsync(30_000)
    expect(page.state.running).toBe(false)
    expect(bridge.calls('WaitForGameRunning')).toHaveLength(1)
    page.dispose()
  })

  test('the first sighting of the game ends the grace, the next miss stops it', async () => {
    const { page, bridge } = setup({ GetServers: () => [server(1)], IsGameRunning: () => true })
    await page.refreshServers()
    await page.togglePlay()
    await page.checkRunning()
    bridge.handlers.IsGameRunning = () => false
    await vi.advanceTimersByTimeAsync(3_000)
    await page.checkRunning()
    expect(page.state.running).toBe(false)
  })
})

describe('togglePlay', () => {
  test('does nothing without a server', async () => {
    const { page, bridge } = setup()
    await page.togglePlay()
    expect(bridge.calls('LaunchGame')).toHaveLength(0)
  })

  test('a failed launch shows "Ошибка: " and the text for 8 s; a second one replaces it', async () => {
    const { page, bridge } = setup({
      GetServers: () => [server(1)],
      LaunchGame: () => {
        throw 'Steam не запущен'
      },
    })
    await page.refreshServers()
    await page.togglePlay()
    expect(page.state.toastText).toBe('Ошибка: Steam не запущен')
    expect(page.state.running).toBe(false)
    await vi.advanceTimersByTimeAsync(5_000)
    bridge.handlers.LaunchGame = () => {
      throw 'Игра не найдена'
    }
    await page.togglePlay()
    expect(page.state.toastText).toBe('Ошибка: Игра не найдена')
    await vi.advanceTimersByTimeAsync(7_999)
    expect(page.state.toastText).toBe('Ошибка: Игра не найдена')
    await vi.advanceTimersByTimeAsync(1)
    expect(page.state.toastText).toBe('')
  })

  test.each([
    { outcome: 'success', fail: false },
    { outcome: 'failure', fail: true },
  ])('polls the mod progress every 400 ms and stops on $outcome', async ({ fail }) => {
    const launch = deferred<null>()
    const answers: Array<() => unknown> = [
      () => progress({ pct: 10 }),
      () => progress({ active: false, pct: 99 }),
      () => {
        throw 'busy'
      },
      () => progress({ done: 1, current: '@Trader', pct: 40 }),
    ]
    const mods = [
      { id: '1', name: 'CF' },
      { id: '2', name: 'Trader' },
    ]
    const { page, bridge } = setup({
      GetServers: () => [server(1, { mods })],
      LaunchGame: () => launch.promise,
      GetModProgress: () => (answers.shift() ?? (() => new Promise(() => undefined)))(),
    })
    await page.refreshServers()
    const playing = page.togglePlay()
    expect(page.state.modLoading).toBe(true)
    expect(page.state.modProgress).toBeNull()
    await vi.advanceTimersByTimeAsync(399)
    expect(bridge.calls('GetModProgress')).toHaveLength(0)
    await vi.advanceTimersByTimeAsync(1)
    expect(page.state.modProgress).toMatchObject({ pct: 10 })
    await vi.advanceTimersByTimeAsync(800)
    expect(page.state.modProgress).toMatchObject({ pct: 10 })
    await vi.advanceTimersByTimeAsync(400)
    expect(page.state.modProgress).toMatchObject({ done: 1, current: '@Trader', pct: 40 })
    expect(bridge.calls('LaunchGame')).toEqual([['10.0.0.1', 1, 'Survivor', mods]])

    if (fail) launch.reject('Не удалось загрузить мод')
    else launch.resolve(null)
    await playing
    expect(page.state.modLoading).toBe(false)
    expect(page.state.modProgress).toBeNull()
    expect(page.state.running).toBe(!fail)
    const polls = bridge.calls('GetModProgress').length
    await vi.advanceTimersByTimeAsync(2_000)
    expect(bridge.calls('GetModProgress')).toHaveLength(polls)
  })

  test('a progress answer that arrives after the launch ended is dropped', async () => {
    const late = deferred<ModProgress>()
    const launch = deferred<null>()
    const { page } = setup({
      GetServers: () => [server(1, { mods: [{ id: '1', name: 'CF' }] })],
      LaunchGame: () => launch.promise,
      GetModProgress: () => late.promise,
    })
    await page.refreshServers()
    const playing = page.togglePlay()
    await vi.advanceTimersByTimeAsync(400)
    launch.resolve(null)
    await playing
    late.resolve(progress({ pct: 70 }))
    await vi.advanceTimersByTimeAsync(0)
    expect(page.state.modProgress).toBeNull()
  })

  test.each([
    { name: 'a cancel the back end takes ends the launch quietly', cancelFails: false },
    { name: 'a cancel that fails leaves the launch to show its own failure', cancelFails: true },
  ])('$name', async ({ cancelFails }) => {
    const launch = deferred<null>()
    const { page, bridge } = setup({
      GetServers: () => [server(1, { mods: [{ id: '1', name: 'CF' }] })],
      LaunchGame: () => launch.promise,
      CancelLaunch: () => {
        if (cancelFails) throw 'мост закрыт'
        launch.reject('Загрузка модов отменена')
        return null
      },
    })
    await page.cancelLaunch()
    expect(bridge.calls('CancelLaunch')).toHaveLength(0)
    await page.refreshServers()
    const playing = page.togglePlay()
    // The download has begun: the server was asked for its list first.
    await settle()
    expect(bridge.calls('LaunchGame')).toHaveLength(1)
    await page.cancelLaunch()
    expect(bridge.calls('CancelLaunch')).toHaveLength(1)
    if (cancelFails) launch.reject('Steam не запущен')
    await playing
    expect(page.state.modLoading).toBe(false)
    expect(page.state.modProgress).toBeNull()
    expect(page.state.running).toBe(false)
    expect(page.state.toastText).toBe(cancelFails ? 'Ошибка: Steam не запущен' : '')

    // The next launch's failure is shown as ever.
    bridge.handlers.LaunchGame = () => {
      throw 'Steam не запущен'
    }
    await page.togglePlay()
    expect(page.state.toastText).toBe('Ошибка: Steam не запущен')
  })

  test('a favourite that cannot be stored is put back and the reason shown', async () => {
    const { page, bridge } = setup({
      GetServers: () => [server(1), server(2)],
      SetFavourite: () => {
        throw 'Не удалось сохранить настройки: диск полон'
      },
    })
    await page.refreshServers()
    const storing = page.toggleFavourite(page.state.servers[1]!)
    expect(page.state.favourites).toEqual(['10.0.0.1:2'])
    await storing
    expect(bridge.calls('SetFavourite')).toEqual([['10.0.0.1:2', true]])
    expect(page.state.favourites).toEqual([])
    expect(page.state.toastText).toBe('Ошибка: Не удалось сохранить настройки: диск полон')
  })

  test('the launch notice is asked once per launch, shown while the launch goes on, and dismissed', async () => {
    const launch = deferred<null>()
    const notice = 'В системе vm.max_map_count = 65530\nsudo sysctl -w vm.max_map_count=1048576'
    const { page, bridge } = setup({
      GetServers: () => [server(1)],
      GetLaunchNotice: () => notice,
      LaunchGame: () => launch.promise,
    })
    await page.refreshServers()
    const playing = page.togglePlay()
    await vi.advanceTimersByTimeAsync(0)
    expect(page.state.launchNotice).toBe(notice)
    launch.resolve(null)
    await playing
    expect(page.state.running).toBe(true)
    expect(page.state.launchNotice).toBe(notice)
    expect(bridge.calls('GetLaunchNotice')).toHaveLength(1)
    page.dismissLaunchNotice()
    expect(page.state.launchNotice).toBe('')
  })

  test('a launch without mods shows no busy state', async () => {
    const launch = deferred<null>()
    const { page, bridge } = setup({ GetServers: () => [server(1)], LaunchGame: () => launch.promise })
    await page.refreshServers()
    const playing = page.togglePlay()
    expect(page.state.modLoading).toBe(false)
    await vi.advanceTimersByTimeAsync(1_000)
    expect(bridge.calls('GetModProgress')).toHaveLength(0)
    launch.resolve(null)
    await playing
  })

  test('a second click while a launch is pending starts nothing more', async () => {
    for (const mods of [[], [{ id: '1', name: 'CF' }]]) {
      const launch = deferred<null>()
      const { page, bridge } = setup({ GetServers: () => [server(1, { mods })], LaunchGame: () => launch.promise })
      await page.refreshServers()
      const first = page.togglePlay()
      // The second click comes while the server is still being asked for its list.
      await page.togglePlay()
      await settle()
      expect(bridge.calls('LaunchGame')).toHaveLength(1)
      launch.resolve(null)
      await first
      expect(page.state.running).toBe(true)
      // Once it has ended, the next click acts again: now it stops the game.
      await page.togglePlay()
      expect(bridge.calls('StopGame')).toHaveLength(1)
      expect(bridge.calls('LaunchGame')).toHaveLength(1)
      page.dispose()
    }
  })

  test('stops a running game; a failed stop changes nothing', async () => {
    const { page, bridge, lastPresence } = setup({
      GetServers: () => [server(1)],
      StopGame: () => {
        throw 'x'
      },
    })
    await page.refreshServers()
    await page.togglePlay()
    expect(page.state.running).toBe(true)
    await page.togglePlay()
    expect(page.state.running).toBe(true)
    expect(page.state.toastText).toBe('')
    bridge.handlers.StopGame = () => null
    await page.togglePlay()
    expect(page.state.running).toBe(false)
    expect(lastPresence()?.details).toBe('В лаунчере')
    bridge.handlers.IsGameRunning = () => false
    await page.checkRunning()
    expect(page.state.running).toBe(false)
  })
})

describe('toast', () => {
  test('a newer toast replaces the text and runs its own full duration', async () => {
    const { page } = setup()
    page.showToast('первый')
    await vi.advanceTimersByTimeAsync(5_000)
    page.showToast('второй', 3_000)
    await vi.advanceTimersByTimeAsync(2_999)
    expect(page.state.toastText).toBe('второй')
    await vi.advanceTimersByTimeAsync(1)
    expect(page.state.toastText).toBe('')
  })

  test('lasts 6 s by default', async () => {
    const { page } = setup()
    page.showToast('x')
    await vi.advanceTimersByTimeAsync(5_999)
    expect(page.state.toastText).toBe('x')
    await vi.advanceTimersByTimeAsync(1)
    expect(page.state.toastText).toBe('')
  })
})

describe('settings actions', () => {
  test('a removal that fails says so and still reloads the list', async () => {
    const { page, bridge } = setup({
      GetWorkshopItems: () => [],
      RemoveUnusedMods: () => {
        throw 'Steam не запущен'
      },
    })
    await page.removeUnusedMods()
    expect(page.state.workshopMessage).toBe('Ошибка: Steam не запущен')
    expect(page.state.removingMods).toBe(false)
    expect(bridge.calls('GetWorkshopItems')).toHaveLength(1)
    bridge.handlers.RemoveUnusedMods = () => 0
    await page.removeUnusedMods()
    expect(page.state.workshopMessage).toBe('Неиспользуемых модов нет')
  })

  test('saving sends all three fields and shows the notice for 1.8 s; a failed save shows why instead', async () => {
    const { page, bridge } = setup()
    page.state.settings = { nick: 'A&B', gamePath: 'p', params: '-x' }
    await page.saveSettings()
    expect(bridge.calls('SaveConfig')).toEqual([[{ nick: 'A&B', gamePath: 'p', params: '-x' }]])
    expect(page.state.saved).toBe(true)
    await vi.advanceTimersByTimeAsync(1_800)
    expect(page.state.saved).toBe(false)
    bridge.handlers.SaveConfig = () => {
      throw 'Не удалось сохранить настройки: Permission denied'
    }
    await page.saveSettings()
    expect(page.state.saved).toBe(false)
    expect(page.state.saveError).toBe('Не удалось сохранить настройки: Permission denied')
    bridge.handlers.SaveConfig = () => null
    await page.saveSettings()
    expect(page.state.saveError).toBe('')
    expect(page.state.saved).toBe(true)
  })

  test.each([
    {
      name: 'found',
      reply: () => 'D:\\DayZ\\DayZ_x64.exe',
      message: 'Найдено',
      path: 'D:\\DayZ\\DayZ_x64.exe',
    },
    {
      name: 'not found',
      reply: () => {
        throw 'DayZ не найден'
      },
      message: 'Не найдено — укажите путь вручную',
      path: 'old',
    },
  ])('the game search: $name', async ({ reply, message, path }) => {
    const answer = deferred<void>()
    const { page } = setup({ DetectGame: () => answer.promise.then(reply) })
    page.state.settings.gamePath = 'old'
    const searching = page.detectGamePath()
    expect(page.state.detectMessage).toBe('Поиск…')
    answer.resolve()
    await searching
    expect(page.state.detectMessage).toBe(message)
    expect(page.state.settings.gamePath).toBe(path)
    await vi.advanceTimersByTimeAsync(2_599)
    expect(page.state.detectMessage).toBe(message)
    await vi.advanceTimersByTimeAsync(1)
    expect(page.state.detectMessage).toBe('')
  })

  test('shows the download while the update runs; a failed one forgets it', async () => {
    const reply = deferred<void>()
    let answer: UpdateProgress = { active: false, received: 0, total: 0 }
    const { page, bridge } = setup({ PerformUpdate: () => reply.promise, GetUpdateProgress: () => answer })
    const updating = page.startUpdate()
    await vi.advanceTimersByTimeAsync(400)
    expect(page.state.updateProgress).toBeNull()
    answer = { active: true, received: 1024, total: 4096 }
    await vi.advanceTimersByTimeAsync(400)
    expect(page.state.updateProgress).toEqual(answer)
    reply.reject('сеть')
    await updating
    expect(page.state.updating).toBe(false)
    expect(page.state.updateProgress).toBeNull()
    const asked = bridge.calls('GetUpdateProgress').length
    await vi.advanceTimersByTimeAsync(2_000)
    expect(bridge.calls('GetUpdateProgress')).toHaveLength(asked)
  })

  test('a failed update makes the button usable again; a successful one leaves it busy', async () => {
    const { page, bridge } = setup({
      PerformUpdate: () => {
        throw 'сеть'
      },
    })
    const updating = page.startUpdate()
    expect(page.state.updating).toBe(true)
    await updating
    expect(page.state.updating).toBe(false)
    bridge.handlers.PerformUpdate = () => null
    await page.startUpdate()
    expect(page.state.updating).toBe(true)
  })
})

describe('Play asks the server for its own list first', () => {
  const listed = [
    { id: '1', name: 'CF' },
    { id: '2', name: 'Trader' },
  ]
  const own = {
    mods: [
      { id: '3', name: 'Map' },
      { id: '', name: 'Private' },
      { id: '01', name: 'cf' },
    ],
    dlc: ['Livonia'],
    description: '',
  }

  test.each([
    {
      name: 'a list that differs: one line, then the launch with the server\'s list',
      rules: (): unknown => own,
      waited: 0,
      launch: 'LaunchGameWithRules',
      toast: 'Моды сервера отличаются от списка сообщества (новых: 1, лишних: 1) — загружаем список сервера',
    },
    {
      name: 'the same mods in another order: no line',
      rules: (): unknown => ({ mods: [...listed].reverse(), dlc: [], description: '' }),
      waited: 0,
      launch: 'LaunchGameWithRules',
      toast: '',
    },
    {
      name: 'a server that fails: the manifest\'s list at once',
      rules: (): unknown => {
        throw 'Сервер не ответил'
      },
      waited: 0,
      launch: 'LaunchGame',
      toast: '',
    },
    {
      name: 'a server that stays silent: the manifest\'s list after 3 s',
      rules: (): unknown => new Promise(() => undefined),
      waited: 3_000,
      launch: 'LaunchGame',
      toast: '',
    },
  ])('$name', async ({ rules, waited, launch, toast }) => {
    const launched = deferred<null>()
    const { page, bridge } = setup({
      GetServers: () => [server(1, { mods: listed })],
      GetServerRules: rules,
      LaunchGame: () => launched.promise,
      LaunchGameWithRules: () => launched.promise,
    })
    await page.refreshServers()
    // The selection's own ask, which this test does not look at, answers first.
    await vi.advanceTimersByTimeAsync(3_000)
    const playing = page.togglePlay()
    expect(page.state.modLoading).toBe(true)
    if (waited > 0) {
      await vi.advanceTimersByTimeAsync(waited - 1)
      expect(bridge.calls(launch)).toHaveLength(0)
    }
    await vi.advanceTimersByTimeAsync(1)
    if (launch === 'LaunchGame') {
      expect(bridge.calls('LaunchGame')).toEqual([['10.0.0.1', 1, 'Survivor', listed]])
      expect(bridge.calls('LaunchGameWithRules')).toHaveLength(0)
    } else {
      expect(bridge.calls('LaunchGameWithRules')).toEqual([['10.0.0.1', 1, 'Survivor', listed, rules()]])
      expect(bridge.calls('LaunchGame')).toHaveLength(0)
    }
    expect(page.state.toastText).toBe(toast)
    expect(page.state.modLoading).toBe(true)
    launched.resolve(null)
    await playing
    expect(page.state.running).toBe(true)
    page.dispose()
  })

  test('a cancel while the server is asked starts no launch', async () => {
    const { page, bridge } = setup({
      GetServers: () => [server(1, { mods: listed })],
      GetServerRules: () => new Promise(() => undefined),
    })
    await page.refreshServers()
    const playing = page.togglePlay()
    await page.cancelLaunch()
    await vi.advanceTimersByTimeAsync(3_000)
    await playing
    expect(bridge.calls('LaunchGame')).toHaveLength(0)
    expect(page.state.modLoading).toBe(false)
    expect(page.state.toastText).toBe('')
    page.dispose()
  })

  test('a server that needs no Workshop mod shows no busy state once it has answered', async () => {
    const { page, bridge } = setup({
      GetServers: () => [server(1, { mods: listed })],
      GetServerRules: () => ({ mods: [{ id: '', name: 'Private' }], dlc: [], description: '' }),
    })
    await page.refreshServers()
    await page.togglePlay()
    expect(page.state.modLoading).toBe(false)
    expect(bridge.calls('GetModProgress')).toHaveLength(0)
    expect(bridge.calls('LaunchGameWithRules')).toHaveLength(1)
    page.dispose()
  })
})
