import { computed, reactive, watch } from 'vue'
import * as api from '../bridge/api'
import { errorText } from '../bridge/bridge'
import type {
  Config,
  LauncherInfo,
  ModProgress,
  NewsItem,
  ServerRules,
  ServerStatus,
  SteamUser,
  WorkshopItem,
} from '../records'
import { avatarLetter, displayName } from './account'
import { adoptSteamNick, defaultNick } from './nick'
import { buildPresence } from './presence'
import { groupServers, mergeServers, selectedServerOf, serverKey } from './servers'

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
}

export const listInterval = 60_000
export const runningInterval = 3_000
export const modPollInterval = 400
export const launchGrace = 30_000
export const defaultToastDuration = 6_000
export const launchErrorToastDuration = 8_000
export const savedNoticeDuration = 1_800
export const detectMessageDuration = 2_600
// A server's own mod list is asked again when the one on screen is older than this.
export const rulesMaxAge = 60_000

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
    info: { currentVersion: '', latestVersion: '', updateAvailable: false, downloadUrl: '', news: [] },
    updating: false,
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
  })

  // Working values: never drawn, so kept out of the reactive state.
  const failCounts = new Map<string, number>()
  let startedAt = 0
  let graceUntil = 0
  // A launch without mods shows no busy state, so its button stays enabled; a second click
  // meanwhile must not start a second game.
  let launchPending = false
  // The player cancelled the mod download of the pending launch: its failure is no error.
  let cancelRequested = false
  let listTimer: ReturnType<typeof setInterval> | undefined
  let runningTimer: ReturnType<typeof setInterval> | undefined
  let toastTimer: ReturnType<typeof setTimeout> | undefined
  let savedTimer: ReturnType<typeof setTimeout> | undefined
  let detectTimer: ReturnType<typeof setTimeout> | undefined
  // When each server's rules were last asked for, by key; a failed ask is forgotten, so the
  // next chance asks again.
  const rulesAskedAt = new Map<string, number>()
  // The server last played, from the settings file: the first refresh selects it. The first
  // refresh waits for the marks, so that the list does not open on another server.
  let lastServer = ''
  let marksLoaded: Promise<void> = Promise.resolve()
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

  async function refreshServers() {
    state.loading = state.servers.length === 0
    try {
      const result = await api.getServers()
      await marksLoaded
      state.servers = mergeServers(state.servers, result, failCounts)
      const first = state.servers[0]
      if (state.selectedKey === null && first !== undefined) {
        const last = state.servers.find((server) => serverKey(server) === lastServer)
        state.selectedKey = serverKey(last ?? first)
      }
    } catch {
      // The list on screen stays as it was; the next refresh tries again.
    }
    state.loading = false
    updatePresence()
    loadSelectedRules()
  }

  async function checkRunning() {
    const wasRunning = state.running
    let reported: boolean
    try {
      reported = await api.isGameRunning()
    } catch {
      return
    }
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

  async function launch(server: ServerStatus) {
    const mods = server.mods ?? []
    cancelRequested = false
    // Asked once per launch, which goes on whatever the answer.
    state.launchNotice = ''
    api.getLaunchNotice().then(
      (notice) => {
        state.launchNotice = notice
      },
      () => undefined,
    )
    let polling = false
    let poll: ReturnType<typeof setInterval> | undefined
    if (mods.length > 0) {
      state.modLoading = true
      state.modProgress = null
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
      await api.launchGame(server.host, server.port, state.settings.nick, mods)
    } catch (reason) {
      endPoll()
      if (!cancelRequested) showToast(`Ошибка: ${errorText(reason)}`, launchErrorToastDuration)
      return
    }
    endPoll()
    state.running = true
    startedAt = nowSeconds()
    graceUntil = Date.now() + launchGrace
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
  // Does nothing while no mods load.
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
    try {
      const marks = await api.getServerMarks()
      lastServer = marks.lastServer
      state.favourites = marks.favourites ?? []
    } catch {
      // No marks: the list opens on its first server and nothing is a favourite.
    }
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
    try {
      await api.performUpdate()
    } catch {
      state.updating = false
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
    marksLoaded = loadMarks()
    void refreshServers()
    void loadInfo()
    void loadSettings().finally(() => loadAccount())
    void checkRunning()
    listTimer = setInterval(() => void refreshServers(), listInterval)
    runningTimer = setInterval(() => void checkRunning(), runningInterval)
  }

  function dispose() {
    clearInterval(listTimer)
    clearInterval(runningTimer)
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
    show,
    start,
    dispose,
  }
}

export type Page = ReturnType<typeof createPage>
