import { computed, reactive, watch } from 'vue'
import * as api from '../bridge/api'
import { errorText } from '../bridge/bridge'
import type {
  Config,
  LauncherInfo,
  ListProgress,
  ModProgress,
  NewsItem,
  ServerRules,
  ServerStatus,
  SteamUser,
  UpdateProgress,
  WorkshopItem,
} from '../records'
import { avatarLetter, displayName } from './account'
import { adoptSteamNick, defaultNick } from './nick'
import { pollEvery } from './poll'
import { buildPresence } from './presence'
import {
  groupServers,
  mergeProgress,
  mergeServers,
  modListDifference,
  selectedServerOf,
  serverKey,
} from './servers'

export type ViewId = 'play' | 'news' | 'settings'

export interface PageState {
  view: string
  servers: ServerStatus[]
  selectedKey: string | null
  loading: boolean
  running: boolean
  settings: Config
  account: SteamUser
  // The back end may send `news` as null; the page keeps it as a list.
  info: Omit<LauncherInfo, 'news'> & { news: NewsItem[] }
  updating: boolean
  // How much of the new version has arrived, while an update downloads.
  updateProgress: UpdateProgress | null
  saved: boolean
  // Why the last save failed, shown in place of the notice until the next save.
  saveError: string
  detectMessage: string
  toastText: string
  modLoading: boolean
  modProgress: ModProgress | null
  // What each server said it requires, by server key, once it answered GetServerRules.
  rules: Record<string, ServerRules>
  // The player's favourite servers, by key: first within their category.
  favourites: string[]
  // What the player should know about the launch under way (the system's memory-map limit);
  // shown until dismissed or the next launch.
  launchNotice: string
  // The Workshop items this launcher put on the disk, loaded each time the settings view opens;
  // null until the first answer.
  workshopItems: WorkshopItem[] | null
  // Why the list or the last removal failed, or what the removal did.
  workshopMessage: string
  removingMods: boolean
  // What the last "Журнал" or "Скопировать сведения" did: "Скопировано" for a while, or why it
  // failed until the next press.
  logMessage: string
  logFailed: boolean
}

export const listInterval = 60_000
// While a refresh runs, how often the page asks what it knows so far.
export const listProgressInterval = 250
export const updatePollInterval = 400
export const runningInterval = 3_000
export const modPollInterval = 400
export const launchGrace = 30_000
export const defaultToastDuration = 6_000
export const launchErrorToastDuration = 8_000
export const savedNoticeDuration = 1_800
export const detectMessageDuration = 2_600
export const copiedNoticeDuration = 2_000
// A server's own mod list is asked again when the one on screen is older than this.
export const rulesMaxAge = 60_000
// How long Play waits for the server's own list before it goes on with the manifest's.
export const launchRulesWait = 3_000

const nowSeconds = () => Math.floor(Date.now() / 1000)

// All state of the page and everything that changes it. The root view creates one page and
// every view works on it, so switching views loses nothing.
export function createPage() {
  const state = reactive<PageState>({
    view: 'play',
    servers: [],
    selectedKey: null,
    loading: true,
    running: false,
    settings: { nick: defaultNick, gamePath: '', params: '' },
    account: { steamId: '', nick: '', avatar: '' },
    info: {
      currentVersion: '',
      latestVersion: '',
      updateAvailable: false,
      downloadUrl: '',
      news: [],
      earlierVisitAt: 0,
    },
    updating: false,
    updateProgress: null,
    saved: false,
    saveError: '',
    detectMessage: '',
    toastText: '',
    modLoading: false,
    modProgress: null,
    rules: {},
    favourites: [],
    launchNotice: '',
    workshopItems: null,
    workshopMessage: '',
    removingMods: false,
    logMessage: '',
    logFailed: false,
  })

  // Working values: never drawn, so kept out of the reactive state.
  const failCounts = new Map<string, number>()
  let startedAt = 0
  let graceUntil = 0
  let graceTimer: ReturnType<typeof setTimeout> | undefined
  // What the back end last said of the game: the running watch waits for it to change.
  let lastReported = false
  // A launch without mods shows no busy state, so its button stays enabled; a second click
  // meanwhile must not start a second game.
  let launchPending = false
  // The player cancelled the mod download of the pending launch: its failure is no error.
  let cancelRequested = false
  let stopListPoll: (() => void) | undefined
  let stopRunningPoll: (() => void) | undefined
  let toastTimer: ReturnType<typeof setTimeout> | undefined
  let savedTimer: ReturnType<typeof setTimeout> | undefined
  let detectTimer: ReturnType<typeof setTimeout> | undefined
  let logMessageTimer: ReturnType<typeof setTimeout> | undefined
  // When each server's rules were last asked for, by key; a failed ask is forgotten, so the
  // next chance asks again.
  const rulesAskedAt = new Map<string, number>()
  // The server last played, from the settings file. The list is not opened on a server until
  // the marks have been asked, so that it does not open on another one; known from the start
  // when they are never asked.
  let lastServer = ''
  let marksKnown = true
  let favouriteStores: Promise<void> = Promise.resolve()

  const selectedServer = computed(() => selectedServerOf(state.servers, state.selectedKey))
  const groups = computed(() => groupServers(state.servers, new Set(state.favourites)))
  const shownName = computed(() => displayName(state.account.nick, state.settings.nick))
  const letter = computed(() => avatarLetter(shownName.value))

  function showToast(message: string, duration = defaultToastDuration) {
    state.toastText = message
    clearTimeout(toastTimer)
    toastTimer = setTimeout(() => {
      state.toastText = ''
    }, duration)
  }

  // Asks the selected server for its own mod list, unless it is offline or was asked lately.
  function loadSelectedRules() {
    const server = selectedServer.value
    if (server === null || !server.online) return
    const key = serverKey(server)
    const askedAt = rulesAskedAt.get(key)
    if (askedAt !== undefined && Date.now() - askedAt < rulesMaxAge) return
    rulesAskedAt.set(key, Date.now())
    api.getServerRules(server.host, server.query).then(
      (rules) => {
        state.rules[key] = rules
      },
      () => {
        rulesAskedAt.delete(key)
      },
    )
  }

  // A choice made by any means (a click, the keyboard, the first refresh) asks for its list.
  const stopRulesWatch = watch(
    () => (selectedServer.value === null ? null : serverKey(selectedServer.value)),
    () => loadSelectedRules(),
  )

  function dismissToast() {
    clearTimeout(toastTimer)
    state.toastText = ''
  }

  function updatePresence() {
    const presence = buildPresence(state.running, selectedServer.value, startedAt, nowSeconds())
    api.setDiscordActivity(presence).catch(() => undefined)
  }

  // The first choice, once the list and the marks are both known: the server last played when
  // the list has it, else the first one.
  function selectFirstServer() {
    const first = state.servers[0]
    if (state.selectedKey !== null || first === undefined || !marksKnown) return
    const last = state.servers.find((server) => serverKey(server) === lastServer)
    state.selectedKey = serverKey(last ?? first)
  }

  function showListProgress(progress: ListProgress) {
    // Nothing known yet must not empty the list on screen.
    if (progress.servers.length > 0) {
      state.servers = mergeProgress(state.servers, progress.servers, failCounts)
      selectFirstServer()
      // The chosen server's own list need not wait for the slowest server either.
      loadSelectedRules()
    }
    state.info.earlierVisitAt = progress.earlierVisitAt
  }

  async function refreshServers() {
    state.loading = state.servers.length === 0
    // GetServers answers once the slowest server has; meanwhile each server is shown as soon
    // as the back end knows it.
    let watching = true
    const askProgress = () => {
      api.getListProgress().then(
        (progress) => {
          // An answer that arrives after this refresh has ended must not undo its result.
          if (watching && progress.active) showListProgress(progress)
        },
        () => undefined,
      )
    }
    askProgress()
    const watcher = setInterval(askProgress, listProgressInterval)
    try {
      const result = await api.getServers()
      watching = false
      state.servers = mergeServers(state.servers, result, failCounts)
      selectFirstServer()
      // A refresh too quick for the watch can still have found the site gone or back.
      api.getListProgress().then(
        (progress) => {
          state.info.earlierVisitAt = progress.earlierVisitAt
        },
        () => undefined,
      )
    } catch {
      // The list on screen stays as it was, but for cards this refresh never learnt about;
      // the next refresh tries again.
      state.servers = state.servers.filter((server) => server.pending !== true)
    } finally {
      watching = false
      clearInterval(watcher)
    }
    state.loading = false
    updatePresence()
    loadSelectedRules()
  }

  async function checkRunning() {
    let reported: boolean
    try {
      reported = await api.isGameRunning()
    } catch {
      return
    }
    showRunning(reported)
  }

  // The running poll's round. Outside a launch's grace it waits in the back end until the game
  // starts or ends (at most a minute), so beside a running game the page wakes once a minute
  // instead of every few seconds, and the Discord activity follows the game's end at once;
  // during the grace it looks at once, so that the grace can end.
  async function watchRunning() {
    if (Date.now() < graceUntil) return checkRunning()
    let reported: boolean
    try {
      reported = await api.waitForGameRunning(lastReported)
    } catch {
      return
    }
    showRunning(reported)
  }

  function showRunning(reported: boolean) {
    lastReported = reported
    const wasRunning = state.running
    state.running = reported || Date.now() < graceUntil
    if (reported) graceUntil = 0
    if (state.running !== wasRunning) {
      if (state.running && startedAt === 0) startedAt = nowSeconds()
      if (!state.running) startedAt = 0
      updatePresence()
    }
  }

  async function stop() {
    try {
      await api.stopGame()
    } catch {
      // The next running check settles the flag.
      return
    }
    state.running = false
    graceUntil = 0
    startedAt = 0
    updatePresence()
  }

  // What the server says it requires, asked afresh for the launch; nothing when it does not
  // answer in time.
  async function launchRules(server: ServerStatus): Promise<ServerRules | null> {
    let timer: ReturnType<typeof setTimeout> | undefined
    const late = new Promise<null>((resolve) => {
      timer = setTimeout(() => resolve(null), launchRulesWait)
    })
    try {
      const rules = await Promise.race([api.getServerRules(server.host, server.query), late])
      if (rules !== null) state.rules[serverKey(server)] = rules
      return rules
    } catch {
      return null
    } finally {
      clearTimeout(timer)
    }
  }

  async function launch(server: ServerStatus) {
    const listed = server.mods ?? []
    cancelRequested = false
    // Asked once per launch, which goes on whatever the answer.
    state.launchNotice = ''
    api.getLaunchNotice().then(
      (notice) => {
        state.launchNotice = notice
      },
      () => undefined,
    )
    // Busy from the click on: the server may take a moment to say what it requires.
    state.modLoading = listed.length > 0
    state.modProgress = null
    const rules = await launchRules(server)
    const mods = rules === null ? listed : rules.mods.filter((mod) => mod.id !== '')
    if (cancelRequested) {
      state.modLoading = false
      return
    }
    if (rules !== null) {
      const difference = modListDifference(listed, rules)
      if (difference !== '') showToast(difference)
    }
    let polling = false
    let poll: ReturnType<typeof setInterval> | undefined
    state.modLoading = mods.length > 0
    if (mods.length > 0) {
      polling = true
      poll = setInterval(() => {
        api.getModProgress().then(
          (progress) => {
            // An answer that arrives after the launch has ended must not bring the bar back.
            if (polling && progress.active) state.modProgress = progress
          },
          () => undefined,
        )
      }, modPollInterval)
    }
    const endPoll = () => {
      polling = false
      clearInterval(poll)
      state.modLoading = false
      state.modProgress = null
    }
    try {
      if (rules === null) await api.launchGame(server.host, server.port, state.settings.nick, listed)
      else await api.launchGameWithRules(server.host, server.port, state.settings.nick, listed, rules)
    } catch (reason) {
      endPoll()
      if (!cancelRequested) showToast(`Ошибка: ${errorText(reason)}`, launchErrorToastDuration)
      return
    }
    endPoll()
    state.running = true
    startedAt = nowSeconds()
    graceUntil = Date.now() + launchGrace
    // A wait begun before the launch may outlast the grace: a look at its end settles it.
    clearTimeout(graceTimer)
    graceTimer = setTimeout(() => void checkRunning(), launchGrace)
    updatePresence()
  }

  async function togglePlay() {
    const server = selectedServer.value
    if (server === null) return
    if (state.running) {
      await stop()
      return
    }
    if (launchPending) return
    launchPending = true
    try {
      await launch(server)
    } finally {
      launchPending = false
    }
  }

  // Ends the mod download of the pending launch; the launch then fails and leaves the page idle.
  // Does nothing while no mods load. While the server is still being asked, the launch ends
  // before anything is downloaded.
  async function cancelLaunch() {
    if (!state.modLoading) return
    cancelRequested = true
    try {
      await api.cancelLaunch()
    } catch {
      // The launch goes on, and a failure of it is shown as usual.
      cancelRequested = false
    }
  }

  async function loadMarks() {
    marksKnown = false
    try {
      const marks = await api.getServerMarks()
      lastServer = marks.lastServer
      state.favourites = marks.favourites ?? []
    } catch {
      // No marks: the list opens on its first server and nothing is a favourite.
    }
    marksKnown = true
    selectFirstServer()
  }

  function isFavourite(server: ServerStatus): boolean {
    return state.favourites.includes(serverKey(server))
  }

  const mark = (key: string, favourite: boolean) => {
    const others = state.favourites.filter((entry) => entry !== key)
    state.favourites = favourite ? [...others, key] : others
  }

  // Shown at once and stored behind, one store after the other so that the file ends as the
  // last click left it; a store that fails puts that one mark back and says why.
  async function toggleFavourite(server: ServerStatus) {
    const key = serverKey(server)
    const favourite = !state.favourites.includes(key)
    mark(key, favourite)
    const stored = favouriteStores.then(() => api.setFavourite(key, favourite))
    favouriteStores = stored.catch(() => undefined)
    try {
      await stored
    } catch (reason) {
      mark(key, !favourite)
      showToast(`Ошибка: ${errorText(reason)}`)
    }
  }

  async function loadWorkshopItems() {
    try {
      state.workshopItems = await api.getWorkshopItems()
      if (!state.removingMods) state.workshopMessage = ''
    } catch (reason) {
      state.workshopItems = null
      state.workshopMessage = errorText(reason)
    }
  }

  // Removes what no server needs any more; the list is asked for again either way, since a
  // removal that failed half-way may have done part of its work.
  async function removeUnusedMods() {
    if (state.removingMods) return
    state.removingMods = true
    state.workshopMessage = ''
    let message: string
    try {
      const removed = await api.removeUnusedMods()
      message = removed > 0 ? `Удалено модов: ${removed}` : 'Неиспользуемых модов нет'
    } catch (reason) {
      message = `Ошибка: ${errorText(reason)}`
    }
    await loadWorkshopItems()
    state.workshopMessage = message
    state.removingMods = false
  }

  function showLogMessage(message: string, failed: boolean) {
    clearTimeout(logMessageTimer)
    state.logMessage = message
    state.logFailed = failed
    if (!failed) {
      logMessageTimer = setTimeout(() => {
        state.logMessage = ''
      }, copiedNoticeDuration)
    }
  }

  async function openLogFolder() {
    try {
      await api.openLogFolder()
      // The file manager's window is the answer; an earlier failure is no longer news.
      clearTimeout(logMessageTimer)
      state.logMessage = ''
      state.logFailed = false
    } catch (reason) {
      showLogMessage(`Ошибка: ${errorText(reason)}`, true)
    }
  }

  async function copyDiagnostics() {
    try {
      await api.copyDiagnostics()
      showLogMessage('Скопировано', false)
    } catch (reason) {
      showLogMessage(`Ошибка: ${errorText(reason)}`, true)
    }
  }

  function dismissLaunchNotice() {
    state.launchNotice = ''
  }

  async function loadInfo() {
    try {
      const record = await api.getInfo()
      state.info = { ...state.info, ...record, news: record.news ?? [] }
    } catch {
      // No versions and no news: the views show their empty forms.
    }
  }

  async function loadSettings() {
    try {
      const record = await api.getConfig()
      state.settings = { ...record, nick: record.nick || defaultNick }
    } catch {
      // The default settings stay.
    }
  }

  async function loadAccount() {
    try {
      state.account = await api.getSteamUser()
      state.settings.nick = adoptSteamNick(state.settings.nick, state.account.nick)
    } catch {
      // No account: the chip shows the settings nick.
    }
  }

  async function saveSettings() {
    try {
      await api.saveConfig({ ...state.settings })
    } catch (reason) {
      state.saved = false
      state.saveError = errorText(reason)
      return
    }
    state.saveError = ''
    state.saved = true
    clearTimeout(savedTimer)
    savedTimer = setTimeout(() => {
      state.saved = false
    }, savedNoticeDuration)
  }

  async function detectGamePath() {
    state.detectMessage = 'Поиск…'
    clearTimeout(detectTimer)
    try {
      state.settings.gamePath = await api.detectGame()
      state.detectMessage = 'Найдено'
    } catch {
      state.detectMessage = 'Не найдено — укажите путь вручную'
    }
    clearTimeout(detectTimer)
    detectTimer = setTimeout(() => {
      state.detectMessage = ''
    }, detectMessageDuration)
  }

  async function startUpdate() {
    state.updating = true
    state.updateProgress = null
    let watching = true
    const watcher = setInterval(() => {
      api.getUpdateProgress().then(
        (progress) => {
          if (watching && progress.active) state.updateProgress = progress
        },
        () => undefined,
      )
    }, updatePollInterval)
    try {
      await api.performUpdate()
    } catch {
      state.updating = false
      state.updateProgress = null
    } finally {
      watching = false
      clearInterval(watcher)
    }
  }

  function selectServer(server: ServerStatus) {
    state.selectedKey = serverKey(server)
  }

  function show(view: ViewId) {
    state.view = view
    if (view === 'settings') void loadWorkshopItems()
  }

  function start() {
    void loadMarks()
    void refreshServers()
    void loadInfo()
    void loadSettings().finally(() => loadAccount())
    void checkRunning()
    // Both keep their pace while the window is minimised, so the running state and the Discord
    // activity follow the game beside it.
    stopListPoll = pollEvery(listInterval, refreshServers)
    stopRunningPoll = pollEvery(runningInterval, watchRunning)
  }

  function dispose() {
    stopListPoll?.()
    stopRunningPoll?.()
    clearTimeout(graceTimer)
    stopRulesWatch()
  }

  return {
    state,
    selectedServer,
    groups,
    displayName: shownName,
    avatarLetter: letter,
    showToast,
    dismissToast,
    updatePresence,
    refreshServers,
    loadSelectedRules,
    checkRunning,
    togglePlay,
    cancelLaunch,
    loadInfo,
    loadSettings,
    loadAccount,
    saveSettings,
    detectGamePath,
    startUpdate,
    selectServer,
    isFavourite,
    toggleFavourite,
    dismissLaunchNotice,
    loadWorkshopItems,
    removeUnusedMods,
    openLogFolder,
    copyDiagnostics,
    show,
    start,
    dispose,
  }
}

export type Page = ReturnType<typeof createPage>
