import { describe, expect, test } from 'vitest'
import type { ServerStatus } from '../src/records'
import { buildPresence } from '../src/state/presence'

const chernarus: ServerStatus = {
  label: 'Velmora Lite #1',
  category: 'NoMods',
  host: '10.0.0.1',
  port: 2302,
  query: 27016,
  online: true,
  name: '',
  map: 'chernarusplus',
  players: 12,
  max: 60,
  pingMs: 40,
  queue: 0,
  timeOfDay: '',
  firstPersonOnly: false,
  battlEye: false,
  passworded: false,
}

const now = 1_800_000_000

describe('buildPresence', () => {
  test('while the game runs it names the server, map and players', () => {
    expect(buildPresence(true, chernarus, 1_799_999_000, now)).toEqual({
      details: 'Velmora Lite #1',
      state: 'Chernarus · 12/60',
      largeImage: 'chernarus',
      largeText: 'Chernarus',
      smallImage: 'logo',
      smallText: 'Velmora | DayZ',
      startTs: 1_799_999_000,
    })
  })

  test('an offline server shows the map alone, and a missing start time becomes now', () => {
    const presence = buildPresence(true, { ...chernarus, online: false, map: 'sakhal' }, 0, now)
    expect(presence).toMatchObject({ state: 'Frostline', largeImage: 'frostline', startTs: now })
  })

  test.each([
    { running: false, server: chernarus },
    { running: true, server: null },
  ])('otherwise it says the player is choosing (running $running)', ({ running, server }) => {
    expect(buildPresence(running, server, 123, now)).toEqual({
      details: 'В лаунчере',
      state: 'Выбирает сервер',
      largeImage: 'logo',
      largeText: 'Velmora | DayZ',
      smallImage: '',
      smallText: '',
      startTs: 0,
    })
  })
})
