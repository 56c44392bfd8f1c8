// The community's maps by the prefix of their engine name: the name the player knows and the
// key of the matching picture among the Discord application's art.
const knownMaps: ReadonlyArray<{ prefix: string; name: string; image: string }> = [
  { prefix: 'chernarus', name: 'Chernarus', image: 'chernarus' },
  { prefix: 'enoch', name: 'Livonia', image: 'livonia' },
  { prefix: 'sakhal', name: 'Frostline', image: 'frostline' },
]

function knownMap(map: string) {
  const lower = map.toLowerCase()
  return knownMaps.find((known) => lower.startsWith(known.prefix))
}

export function mapDisplayName(map: string | undefined | null): string {
  if (!map) return '—'
  return knownMap(map)?.name ?? map
}

export function mapImageKey(map: string | undefined | null): string {
  if (!map) return 'logo'
  return knownMap(map)?.image ?? 'logo'
}
