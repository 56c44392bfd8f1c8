// The records that cross the bridge, with the JSON keys the back end writes. Fields that the
// back end leaves out when empty are optional here.

export interface ModInfo {
  id: string
  name: string
}

export interface ServerStatus {
  label: string
  category: string
  host: string
  port: number
  query: number
  badge?: string
  badgeColor?: string
  collection?: string
  mods?: ModInfo[]
  online: boolean
  name: string
  map: string
  players: number
  max: number
  pingMs: number
  error?: string
}

export interface NewsItem {
  date: string
  title: string
  body: string
}

export interface LauncherInfo {
  currentVersion: string
  latestVersion: string
  updateAvailable: boolean
  downloadUrl: string
  news: NewsItem[] | null
}

export interface ModProgress {
  active: boolean
  done: number
  total: number
  current: string
  pct: number
}

export interface DiscordPresence {
  details: string
  state: string
  largeImage: string
  largeText: string
  smallImage: string
  smallText: string
  startTs: number
}

export interface SteamUser {
  steamId: string
  nick: string
  avatar: string
}

export interface Config {
  nick: string
  gamePath: string
  params: string
}
