import { boundMethods, type BoundMethods } from '../records'
import type {
  Config,
  DiscordPresence,
  LauncherInfo,
  ListProgress,
  ModInfo,
  ModProgress,
  ServerMarks,
  ServerRules,
  ServerStatus,
  SteamUser,
  UpdateProgress,
  WorkshopItem,
} from '../records'
import { currentBridge } from './bridge'
import { decodeResult } from './decode'
import {
  sampleConfig,
  sampleGame,
  sampleGamePath,
  sampleInfo,
  sampleMarks,
  sampleRemoveUnused,
  sampleWorkshopItems,
  sampleServerMarks,
  sampleServerRules,
  sampleServers,
  sampleSteamUser,
} from './sample'

// One wrapper per bound method of the back end: the only way the views reach it. Each one
// asks the bridge when there is one and otherwise answers from the sample data. A result from
// the bridge is checked against the method's result shape here, once: a result that does not
// fit fails the call, and everything past the wrappers trusts the types.

type Method = keyof BoundMethods
type ResultOf<M extends Method> = BoundMethods[M]['result']

function call<M extends Method>(
  method: M,
  args: BoundMethods[M]['args'],
  sample: () => ResultOf<M> | Promise<ResultOf<M>>,
): Promise<ResultOf<M>> {
  const bridge = currentBridge()
  if (bridge === undefined) return Promise.resolve().then(sample)
  // A bridge that throws instead of rejecting still yields a failed call, never an exception.
  return new Promise<unknown>((resolve) => resolve(bridge.call(method, args))).then(
    (value) => decodeResult(boundMethods[method].result, value, method) as ResultOf<M>,
  )
}

function after<T>(ms: number, make: () => T): Promise<T> {
  return new Promise((resolve) => setTimeout(() => resolve(make()), ms))
}

export function getServers(): Promise<ServerStatus[]> {
  return call('GetServers', [], () => after(350, sampleServers))
}

// The sample list arrives whole, so no refresh ever runs in sample mode.
export function getListProgress(): Promise<ListProgress> {
  return call('GetListProgress', [], () => ({ active: false, servers: [], earlierVisitAt: 0 }))
}

export function getServerRules(host: string, queryPort: number): Promise<ServerRules> {
  return call('GetServerRules', [host, queryPort], () => after(150, () => sampleServerRules(queryPort)))
}

export function getInfo(): Promise<LauncherInfo> {
  return call('GetInfo', [], () => after(200, sampleInfo))
}

export function getConfig(): Promise<Config> {
  return call('GetConfig', [], sampleConfig)
}

export function saveConfig(config: Config): Promise<void> {
  return call('SaveConfig', [config], () => {
    console.log('[mock] saveConfig', config)
  })
}

export function getServerMarks(): Promise<ServerMarks> {
  return call('GetServerMarks', [], sampleServerMarks)
}

export function setFavourite(serverKey: string, favourite: boolean): Promise<void> {
  return call('SetFavourite', [serverKey, favourite], () => {
    sampleMarks.favourites = sampleMarks.favourites.filter((key) => key !== serverKey)
    if (favourite) sampleMarks.favourites.push(serverKey)
  })
}

export function getLaunchNotice(): Promise<string> {
  return call('GetLaunchNotice', [], () => '')
}

export function getWorkshopItems(): Promise<WorkshopItem[]> {
  return call('GetWorkshopItems', [], () => after(150, sampleWorkshopItems))
}

export function removeUnusedMods(): Promise<number> {
  return call('RemoveUnusedMods', [], () => after(400, () => sampleRemoveUnused()))
}

// Sample mode has no log: the folder "opens" at once.
export function openLogFolder(): Promise<void> {
  return call('OpenLogFolder', [], () => {
    console.log('[mock] openLogFolder')
  })
}

// The launcher puts the text on the clipboard itself; sample mode only says it did.
export function copyDiagnostics(): Promise<void> {
  return call('CopyDiagnostics', [], () => {
    console.log('[mock] copyDiagnostics')
  })
}

export function getSteamUser(): Promise<SteamUser> {
  return call('GetSteamUser', [], sampleSteamUser)
}

export function detectGame(): Promise<string> {
  return call('DetectGame', [], () => sampleGamePath)
}

export function launchGame(host: string, port: number, nick: string, mods: ModInfo[]): Promise<void> {
  return call('LaunchGame', [host, port, nick, mods], () => {
    console.log('[mock] launch', host, port, nick, mods)
    sampleGame.running = true
    sampleMarks.lastServer = `${host}:${port}`
  })
}

// A launch that joins the server with what it said it requires, in place of the manifest's list.
export function launchGameWithRules(
  host: string,
  port: number,
  nick: string,
  mods: ModInfo[],
  rules: ServerRules,
): Promise<void> {
  return call('LaunchGameWithRules', [host, port, nick, mods, rules], () => {
    console.log('[mock] launch', host, port, nick, mods, rules)
    sampleGame.running = true
  })
}

export function isGameRunning(): Promise<boolean> {
  return call('IsGameRunning', [], () => sampleGame.running)
}

// Answers once the game starts or ends (no longer `wasRunning`), or after at most a minute.
export function waitForGameRunning(wasRunning: boolean): Promise<boolean> {
  return call('WaitForGameRunning', [wasRunning], () =>
    after(wasRunning === sampleGame.running ? 3_000 : 0, () => sampleGame.running),
  )
}

export function stopGame(): Promise<void> {
  return call('StopGame', [], () => {
    sampleGame.running = false
  })
}

export function getModProgress(): Promise<ModProgress> {
  return call('GetModProgress', [], () => ({ active: false, done: 0, total: 0, current: '', pct: 0 }))
}

export function cancelLaunch(): Promise<void> {
  return call('CancelLaunch', [], () => undefined)
}

export function setDiscordActivity(presence: DiscordPresence): Promise<void> {
  return call('SetDiscordActivity', [presence], () => undefined)
}

export function performUpdate(): Promise<void> {
  return call('PerformUpdate', [], () => {
    console.log('[mock] performUpdate')
  })
}

export function getUpdateProgress(): Promise<UpdateProgress> {
  return call('GetUpdateProgress', [], () => ({ active: false, received: 0, total: 0 }))
}

export function openURL(link: string): Promise<void> {
  return call('OpenURL', [link], () => {
    // Without the window's opener the browser opens it; noopener keeps the community's page
    // from reaching back into this one.
    window.open(link, '_blank', 'noopener')
  })
}

export function winMinimise(): Promise<void> {
  return call('WinMinimise', [], () => undefined)
}

export function winMaximise(): Promise<void> {
  return call('WinMaximise', [], () => undefined)
}

export function winClose(): Promise<void> {
  return call('WinClose', [], () => undefined)
}
