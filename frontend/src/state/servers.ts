import type { ModInfo, ServerRules, ServerStatus } from '../records'

export const otherCategory = 'Другие'

export function serverKey(server: Pick<ServerStatus, 'host' | 'port'>): string {
  return `${server.host}:${server.port}`
}

function byKey(shown: readonly ServerStatus[]): Map<string, ServerStatus> {
  const previous = new Map<string, ServerStatus>()
  for (const server of shown) {
    const key = serverKey(server)
    if (!previous.has(key)) previous.set(key, server)
  }
  return previous
}

// One server of a refresh's answer against its card as shown before, counting its silence.
function mergeOne(
  entry: ServerStatus,
  before: ServerStatus | undefined,
  failCounts: Map<string, number>,
): ServerStatus {
  const key = serverKey(entry)
  if (entry.online) {
    failCounts.set(key, 0)
    return entry
  }
  const count = (failCounts.get(key) ?? 0) + 1
  failCounts.set(key, count)
  if (before !== undefined && before.online && count < 2) return { ...before }
  return entry
}

// Merges a fresh server list into the one on screen. A server that was shown online keeps
// its last online state through one refresh in which it did not answer: a single lost
// datagram must not make it flicker to offline. `failCounts` counts the silent refreshes in a
// row per server key and is updated in place.
export function mergeServers(
  shown: readonly ServerStatus[],
  result: readonly ServerStatus[],
  failCounts: Map<string, number>,
): ServerStatus[] {
  const previous = byKey(shown)
  return result.map((entry) => mergeOne(entry, previous.get(serverKey(entry)), failCounts))
}

// Lays what a running refresh knows so far over the list on screen, in the refresh's order. A
// server still pending keeps its card as shown, or gets a pending card; one already known is
// shown as the refresh's own merge will show it. Its silence is counted only by that merge:
// `failCounts` is read here, never changed.
export function mergeProgress(
  shown: readonly ServerStatus[],
  progress: readonly ServerStatus[],
  failCounts: ReadonlyMap<string, number>,
): ServerStatus[] {
  const previous = byKey(shown)
  const counts = new Map(failCounts)
  return progress.map((entry) => {
    const before = previous.get(serverKey(entry))
    if (entry.pending === true) return before ?? entry
    return mergeOne(entry, before, counts)
  })
}

export function selectedServerOf(
  servers: readonly ServerStatus[],
  selectedKey: string | null,
): ServerStatus | null {
  return servers.find((server) => serverKey(server) === selectedKey) ?? servers[0] ?? null
}

export interface ServerGroup {
  name: string
  servers: ServerStatus[]
}

// Groups stand in the order of their first server. Within a group the favourites (by server
// key) come first; otherwise servers keep their order.
export function groupServers(
  servers: readonly ServerStatus[],
  favourites: ReadonlySet<string> = new Set(),
): ServerGroup[] {
  const groups = new Map<string, ServerStatus[]>()
  for (const server of servers) {
    const name = server.category ? server.category : otherCategory
    const members = groups.get(name)
    if (members === undefined) groups.set(name, [server])
    else members.push(server)
  }
  const favourite = (server: ServerStatus) => favourites.has(serverKey(server))
  return [...groups].map(([name, members]) => ({
    name,
    servers: [...members.filter(favourite), ...members.filter((server) => !favourite(server))],
  }))
}

export function modCount(server: ServerStatus): number {
  return server.mods?.length ?? 0
}

// Night on the server's clock ("HH:MM"): from 20:00 until 05:59.
export function isNightTime(time: string): boolean {
  const hour = Number.parseInt(time.slice(0, 2), 10)
  return hour < 6 || hour >= 20
}

// The DLC the card names: what the server says it requires, unless the manifest already marks
// the server with a badge.
export function unmarkedDlc(server: ServerStatus, rules: ServerRules | undefined): string[] {
  if (server.badge || rules === undefined) return []
  return rules.dlc
}

// A Workshop id as the back end compares them: leading zeros do not make another item.
function canonicalId(id: string): string {
  return id.replace(/^0+(?=\d)/, '')
}

// The one line the page shows before a launch when the server's own Workshop mods are not the
// ones the manifest lists; empty when they are the same (in any order: the server's order is
// the one launched either way).
export function modListDifference(manifestMods: readonly ModInfo[], rules: ServerRules): string {
  const listed = new Set(manifestMods.map((mod) => canonicalId(mod.id)))
  const required = new Set(rules.mods.filter((mod) => mod.id !== '').map((mod) => canonicalId(mod.id)))
  const added = [...required].filter((id) => !listed.has(id)).length
  const dropped = [...listed].filter((id) => !required.has(id)).length
  if (added === 0 && dropped === 0) return ''
  return `Моды сервера отличаются от списка сообщества (новых: ${added}, лишних: ${dropped}) — загружаем список сервера`
}
