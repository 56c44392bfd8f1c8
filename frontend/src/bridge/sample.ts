import { fallbackServerHost } from '@build-settings'
import type {
  Config,
  LauncherInfo,
  ServerMarks,
  ServerRules,
  ServerStatus,
  SteamUser,
  WorkshopItem,
} from '../records'

// What the page shows when it is opened outside the launcher window. Each call builds fresh
// records, so the page may change what it got without touching the next answer.

export function sampleServers(): ServerStatus[] {
  const server = (
    label: string,
    category: string,
    port: number,
    query: number,
    map: string,
    players: number,
    pingMs: number,
    timeOfDay: string,
  ): ServerStatus => ({
    label,
    category,
    host: fallbackServerHost,
    port,
    query,
    online: true,
    name: label,
    map,
    players,
    max: 60,
    pingMs,
    queue: 0,
    timeOfDay,
    firstPersonOnly: false,
    battlEye: true,
    passworded: false,
  })
  return [
    server('Velmora Lite #1', 'NoMods', 2302, 27016, 'chernarusplus', 2, 38, '09:30'),
    {
      ...server('Velmora Lite #2', 'NoMods', 2402, 27017, 'chernarusplus', 5, 41, '22:40'),
      queue: 3,
      firstPersonOnly: true,
    },
    {
      ...server('Velmora Lite #3', 'NoMods', 2502, 27018, 'sakhal', 3, 44, '13:05'),
      badge: 'Требует DLC',
      badgeColor: '#a855f7',
    },
    {
      ...server('Velmora Modded #1', 'Modded', 2602, 27019, 'chernarusplus', 8, 40, '06:10'),
      passworded: true,
      collection: '3400000001',
      mods: [
        { id: '1559212036', name: 'CF' },
        { id: '1564026768', name: 'Community-Online-Tools' },
      ],
    },
  ]
}

// What the sample servers say they require, by query port.
export function sampleServerRules(queryPort: number): ServerRules {
  const rules: Record<number, ServerRules> = {
    27018: { mods: [], dlc: ['Frostline'], description: 'Velmora Lite #3' },
    27019: {
      mods: [
        { id: '1559212036', name: 'CF' },
        { id: '1564026768', name: 'Community-Online-Tools' },
        { id: '', name: 'Velmora-Pack' },
      ],
      dlc: ['Livonia'],
      description: 'Velmora Modded #1',
    },
  }
  return rules[queryPort] ?? { mods: [], dlc: [], description: '' }
}

export function sampleInfo(): LauncherInfo {
  return {
    currentVersion: '1.1.0',
    latestVersion: '1.1.0',
    updateAvailable: false,
    downloadUrl: '',
    news: [
      {
        date: '2026-08-14',
        title: 'Кастомный лаунчер Velmora',
        body: 'Запустили собственный лаунчер — быстрый вход и живой онлайн серверов.',
      },
    ],
    earlierVisitAt: 0,
  }
}

export function sampleConfig(): Config {
  return { nick: 'Survivor', gamePath: '', params: '' }
}

export function sampleSteamUser(): SteamUser {
  return { steamId: '76561198000000001', nick: 'Выживший_из_Стима', avatar: '' }
}

export const sampleGamePath = 'C:\\...\\DayZ\\DayZ_x64.exe (mock)'

// Whether the sample game "runs": set by a sample launch, cleared by a sample stop, and kept
// for as long as the page lives.
export const sampleGame = { running: false }

// The sample's marks on servers, kept for as long as the page lives as the settings file keeps
// them.
export const sampleMarks: { lastServer: string; favourites: string[] } = { lastServer: '', favourites: [] }

export function sampleServerMarks(): ServerMarks {
  return { lastServer: sampleMarks.lastServer, favourites: [...sampleMarks.favourites] }
}

// The sample's Workshop items on disk: one a server needs, one no server needs any more, until
// a sample removal drops it.
let sampleItems: WorkshopItem[] = [
  { id: '1559212036', name: 'Community Framework', lastLaunched: 1767200000, sizeBytes: 31_457_280, usedBy: ['Velmora Lite #3'] },
  { id: '1564026768', name: 'Old Weapons Pack', lastLaunched: 1764500000, sizeBytes: 2_254_857_830, usedBy: [] },
]

export function sampleWorkshopItems(): WorkshopItem[] {
  return sampleItems.map((item) => ({ ...item, usedBy: [...(item.usedBy ?? [])] }))
}

export function sampleRemoveUnused(): number {
  const before = sampleItems.length
  sampleItems = sampleItems.filter((item) => (item.usedBy ?? []).length > 0)
  return before - sampleItems.length
}
