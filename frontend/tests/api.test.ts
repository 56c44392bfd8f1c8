import { fallbackServerHost } from '@build-settings'
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest'
import * as api from '../src/bridge/api'
import { boundMethods } from '../src/records'
import {
  sampleConfig,
  sampleGame,
  sampleGamePath,
  sampleInfo,
  sampleServerRules,
  sampleServers,
  sampleSteamUser,
} from '../src/bridge/sample'
import { installBridge, removeBridge } from './fakeBridge'

afterEach(() => {
  removeBridge()
  vi.useRealTimers()
})

describe('with the bridge', () => {
  test('each wrapper calls its bound method with the arguments in order', async () => {
    const bridge = installBridge({
      GetServers: () => [],
      GetServerRules: () => ({}),
      GetInfo: () => ({}),
      GetConfig: () => ({}),
      GetSteamUser: () => ({}),
      DetectGame: () => 'C:\\DayZ\\DayZ_x64.exe',
      IsGameRunning: () => false,
      GetModProgress: () => ({}),
    })
    const mods = [{ id: '1', name: 'CF' }]
    const config = { nick: 'n', gamePath: 'p', params: '-x' }
    const presence = {
      details: 'd',
      state: 's',
      largeImage: 'l',
      largeText: 'lt',
      smallImage: '',
      smallText: '',
      startTs: 0,
    }
    await api.getServers()
    expect(await api.getServerRules('h', 27016)).toEqual({ mods: [], dlc: [], description: '' })
    await api.getInfo()
    await api.getConfig()
    await api.saveConfig(config)
    await api.getSteamUser()
    await api.detectGame()
    await api.launchGame('h', 2302, 'nick', mods)
    await api.isGameRunning()
    await api.stopGame()
    await api.getModProgress()
    await api.setDiscordActivity(presence)
    await api.performUpdate()
    await api.openURL('https://example.invalid/x')
    await api.winMinimise()
    await api.winMaximise()
    await api.winClose()
    expect(bridge.call.mock.calls).toEqual([
      ['GetServers', []],
      ['GetServerRules', ['h', 27016]],
      ['GetInfo', []],
      ['GetConfig', []],
      ['SaveConfig', [config]],
      ['GetSteamUser', []],
      ['DetectGame', []],
      ['LaunchGame', ['h', 2302, 'nick', mods]],
      ['IsGameRunning', []],
      ['StopGame', []],
      ['GetModProgress', []],
      ['SetDiscordActivity', [presence]],
      ['PerformUpdate', []],
      ['OpenURL', ['https://example.invalid/x']],
      ['WinMinimise', []],
      ['WinMaximise', []],
      ['WinClose', []],
    ])
    for (const [method, args] of bridge.call.mock.calls) {
      expect(args, method).toHaveLength(boundMethods[method as keyof typeof boundMethods].arity)
    }
  })

  test('reads a result by the back end\'s rules: missing keys empty, unknown keys dropped', async () => {
    installBridge({
      GetServers: () => [
        { label: 'A', port: 2302, online: true, mods: null, extra: 1 },
        { label: 'B', port: 2402, badge: 'PvP', mods: [{ id: '1', name: 'CF' }] },
      ],
      GetInfo: () => ({ currentVersion: '1.4.0', news: null }),
    })
    expect(await api.getServers()).toEqual([
      {
        label: 'A',
        category: '',
        host: '',
        port: 2302,
        query: 0,
        online: true,
        name: '',
        map: '',
        players: 0,
        max: 0,
        pingMs: 0,
        queue: 0,
        timeOfDay: '',
        firstPersonOnly: false,
        battlEye: false,
        passworded: false,
      },
      {
        label: 'B',
        category: '',
        host: '',
        port: 2402,
        query: 0,
        badge: 'PvP',
        mods: [{ id: '1', name: 'CF' }],
        online: false,
        name: '',
        map: '',
        players: 0,
        max: 0,
        pingMs: 0,
        queue: 0,
        timeOfDay: '',
        firstPersonOnly: false,
        battlEye: false,
        passworded: false,
      },
    ])
    expect(await api.getInfo()).toEqual({
      currentVersion: '1.4.0',
      latestVersion: '',
      updateAvailable: false,
      downloadUrl: '',
      news: null,
      earlierVisitAt: 0,
    })
  })

  test('a result of the wrong shape fails the call', async () => {
    const answers: Record<string, unknown> = {}
    installBridge({
      GetServers: () => answers.GetServers,
      IsGameRunning: () => answers.IsGameRunning,
      GetSteamUser: () => answers.GetSteamUser,
      GetInfo: () => answers.GetInfo,
      DetectGame: () => answers.DetectGame,
      GetServerRules: () => answers.GetServerRules,
    })
    const rules = () => api.getServerRules('h', 1)
    const cases: [keyof typeof answers, unknown, () => Promise<unknown>, string][] = [
      ['GetServers', null, api.getServers, 'GetServers'],
      ['GetServers', {}, api.getServers, 'GetServers'],
      ['GetServers', [{ label: 'A', port: '2302' }], api.getServers, 'GetServers[0].port'],
      ['GetServers', [{ port: 2302.5 }], api.getServers, 'GetServers[0].port'],
      ['GetServers', [{ mods: [{ id: 1 }] }], api.getServers, 'GetServers[0].mods[0].id'],
      ['GetServers', [[]], api.getServers, 'GetServers[0]'],
      ['IsGameRunning', null, api.isGameRunning, 'IsGameRunning'],
      ['IsGameRunning', 'true', api.isGameRunning, 'IsGameRunning'],
      ['GetSteamUser', 'Survivor', api.getSteamUser, 'GetSteamUser'],
      ['GetInfo', { news: {} }, api.getInfo, 'GetInfo.news'],
      ['DetectGame', 42, api.detectGame, 'DetectGame'],
      ['GetServerRules', null, rules, 'GetServerRules'],
      ['GetServerRules', { dlc: [2] }, rules, 'GetServerRules.dlc[0]'],
      ['GetServerRules', { dlc: 'Livonia' }, rules, 'GetServerRules.dlc'],
    ]
    for (const [method, answer, wrapper, where] of cases) {
      answers[method] = answer
      await expect(wrapper(), JSON.stringify(answer)).rejects.toThrow(`неверный ответ лаунчера: ${where} `)
    }
  })

  test('passes results and error texts through unchanged', async () => {
    installBridge({
      DetectGame: () => 'C:\\Games\\DayZ\\DayZ_x64.exe',
      LaunchGame: () => {
        throw 'Steam не запущен'
      },
    })
    await expect(api.detectGame()).resolves.toBe('C:\\Games\\DayZ\\DayZ_x64.exe')
    await expect(api.launchGame('h', 1, 'n', [])).rejects.toBe('Steam не запущен')
  })

  test('a bridge that throws instead of rejecting still yields a failed call', async () => {
    window.velmora = {
      call: () => {
        throw new Error('bridge gone')
      },
    }
    await expect(api.getServers()).rejects.toThrow('bridge gone')
  })

  test('looks the bridge up at every call', async () => {
    const opened = vi.spyOn(window, 'open').mockReturnValue(null)
    await api.openURL('https://one.invalid/')
    expect(opened).toHaveBeenCalledTimes(1)
    const bridge = installBridge()
    await api.openURL('https://two.invalid/')
    expect(bridge.call).toHaveBeenCalledWith('OpenURL', ['https://two.invalid/'])
    expect(opened).toHaveBeenCalledTimes(1)
  })
})

describe('sample mode', () => {
  beforeEach(() => {
    sampleGame.running = false
  })

  test('servers after 350 ms and info after 200 ms, fresh copies each time', async () => {
    vi.useFakeTimers()
    let servers: Awaited<ReturnType<typeof api.getServers>> | undefined
    void api.getServers().then((result) => (servers = result))
    await vi.advanceTimersByTimeAsync(349)
    expect(servers).toBeUndefined()
    await vi.advanceTimersByTimeAsync(1)
    expect(servers).toEqual(sampleServers())
    servers![0]!.label = 'changed'
    const again = api.getServers()
    await vi.advanceTimersByTimeAsync(350)
    expect(await again).toEqual(sampleServers())

    const info = api.getInfo()
    await vi.advanceTimersByTimeAsync(200)
    expect(await info).toEqual(sampleInfo())
  })

  test('answers the other reads at once', async () => {
    expect(await api.getConfig()).toEqual(sampleConfig())
    expect(await api.getSteamUser()).toEqual(sampleSteamUser())
    expect(await api.detectGame()).toBe(sampleGamePath)
    expect((await api.getModProgress()).active).toBe(false)
  })

  test('the sample servers say what they require a moment after they are asked', async () => {
    vi.useFakeTimers()
    const modded = api.getServerRules(fallbackServerHost, 27019)
    await vi.advanceTimersByTimeAsync(150)
    expect(await modded).toEqual(sampleServerRules(27019))
    const lite = api.getServerRules(fallbackServerHost, 27016)
    await vi.advanceTimersByTimeAsync(150)
    expect(await lite).toEqual(sampleServerRules(27016))
  })

  test('a launch sets the sample running flag, a stop clears it, both on the console', async () => {
    const log = vi.spyOn(console, 'log').mockImplementation(() => undefined)
    expect(await api.isGameRunning()).toBe(false)
    await api.launchGame('h', 2302, 'nick', [])
    expect(log).toHaveBeenCalledWith('[mock] launch', 'h', 2302, 'nick', [])
    expect(await api.isGameRunning()).toBe(true)
    await api.stopGame()
    expect(await api.isGameRunning()).toBe(false)
    await api.saveConfig({ nick: 'n', gamePath: '', params: '' })
    expect(log).toHaveBeenCalledWith('[mock] saveConfig', { nick: 'n', gamePath: '', params: '' })
    await api.performUpdate()
    expect(log).toHaveBeenCalledWith('[mock] performUpdate')
  })

  test('links open in a new window; window buttons do nothing', async () => {
    const opened = vi.spyOn(window, 'open').mockReturnValue(null)
    await api.openURL('https://community.invalid/discord')
    expect(opened).toHaveBeenCalledWith('https://community.invalid/discord', '_blank', 'noopener')
    await expect(api.winMinimise()).resolves.toBeUndefined()
    await expect(api.winMaximise()).resolves.toBeUndefined()
    await expect(api.winClose()).resolves.toBeUndefined()
  })
})
