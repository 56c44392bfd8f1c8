import type { DiscordPresence, ServerStatus } from '../records'
import { mapDisplayName, mapImageKey } from './maps'

export const brandLine = 'Velmora | DayZ'

// The whole activity is built here; the back end only forwards it to Discord.
export function buildPresence(
  running: boolean,
  server: ServerStatus | null,
  startedAt: number,
  nowSeconds: number,
): DiscordPresence {
  if (running && server !== null) {
    const mapName = mapDisplayName(server.map)
    return {
      details: server.label,
      state: server.online ? `${mapName} · ${server.players}/${server.max}` : mapName,
      largeImage: mapImageKey(server.map),
      largeText: mapName,
      smallImage: 'logo',
      smallText: brandLine,
      startTs: startedAt !== 0 ? startedAt : nowSeconds,
    }
  }
  return {
    details: 'В лаунчере',
    state: 'Выбирает сервер',
    largeImage: 'logo',
    largeText: brandLine,
    smallImage: '',
    smallText: '',
    startTs: 0,
  }
}
