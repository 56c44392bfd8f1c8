import { describe, expect, test } from 'vitest'
import type { ServerStatus } from '../src/records'
import { mapDisplayName, mapImageKey } from '../src/state/maps'
import {
  groupServers,
  isNightTime,
  mergeProgress,
  mergeServers,
  modListDifference,
  selectedServerOf,
  serverKey,
} from '../src/state/servers'
import { server } from './fixtures'

const online = (players: number) => server(2302, { online: true, players, pingMs: 20 + players })
const silent = () => server(2302, { online: false, players: 0, pingMs: 0, map: '' })

// Runs one refresh after another through the merge, as the page does, and returns what the
// single server looked like after each one.
function shownAfter(results: ServerStatus[]): Array<{ online: boolean; players: number }> {
  const failCounts = new Map<string, number>()
  let shown: ServerStatus[] = []
  return results.map((result) => {
    shown = mergeServers(shown, [result], failCounts)
    const [entry] = shown
    return { online: entry!.online, players: entry!.players }
  })
}

describe('mergeServers', () => {
  test.each([
    {
      name: 'silent once after online keeps the old figures',
      results: [online(7), silent()],
      shown: [
        { online: true, players: 7 },
        { online: true, players: 7 },
      ],
    },
    {
      name: 'silent twice in a row goes offline',
      results: [online(7), silent(), silent()],
      shown: [
        { online: true, players: 7 },
        { online: true, players: 7 },
        { online: false, players: 0 },
      ],
    },
    {
      name: 'alternating stays online and shows each fresh answer',
      results: [online(1), silent(), online(2), silent(), online(3), silent()],
      shown: [
        { online: true, players: 1 },
        { online: true, players: 1 },
        { online: true, players: 2 },
        { online: true, players: 2 },
        { online: true, players: 3 },
        { online: true, players: 3 },
      ],
    },
    {
      name: 'silent in the first refresh is offline at once',
      results: [silent(), online(4)],
      shown: [
        { online: false, players: 0 },
        { online: true, players: 4 },
      ],
    },
    {
      name: 'once shown offline, one more silence keeps it offline',
      results: [online(5), silent(), silent(), silent()],
      shown: [
        { online: true, players: 5 },
        { online: true, players: 5 },
        { online: false, players: 0 },
        { online: false, players: 0 },
      ],
    },
  ])('$name', ({ results, shown }) => {
    expect(shownAfter(results)).toEqual(shown)
  })

  test('takes the order of the result, drops missing servers and copies the kept entry', () => {
    const failCounts = new Map<string, number>()
    const first = mergeServers([], [server(1), server(2), server(3)], failCounts)
    const second = mergeServers(
      first,
      [server(3), server(4, { online: false }), server(1, { online: false })],
      failCounts,
    )
    expect(second.map((s) => [s.port, s.online])).toEqual([
      [3, true],
      [4, false],
      [1, true],
    ])
    expect(second[2]).toEqual(first[0])
    expect(second[2]).not.toBe(first[0])
    expect(failCounts).toEqual(
      new Map([
        ['10.0.0.1:1', 1],
        ['10.0.0.1:2', 0],
        ['10.0.0.1:3', 0],
        ['10.0.0.1:4', 1],
      ]),
    )
  })

  test('copies only a previous entry that was online', () => {
    const shownOffline = server(2302, { online: false, error: 'old' })
    const fresh = server(2302, { online: false, error: 'new' })
    expect(mergeServers([shownOffline], [fresh], new Map())).toEqual([fresh])
  })

  test('tells servers apart by host and game port', () => {
    expect(serverKey({ host: 'play.example', port: 2302 })).toBe('play.example:2302')
    const failCounts = new Map<string, number>()
    const shown = mergeServers([], [server(2302), server(2302, { host: '10.0.0.2' })], failCounts)
    const next = mergeServers(
      shown,
      [server(2302, { online: false }), server(2302, { host: '10.0.0.2', online: false })],
      failCounts,
    )
    expect(next.map((s) => s.online)).toEqual([true, true])
  })
})

describe('mergeProgress', () => {
  const pending = (port: number) => server(port, { online: false, pending: true, map: '', players: 0 })

  test('pending servers keep their cards or get pending ones; known ones show as the refresh will', () => {
    const failCounts = new Map<string, number>()
    const shown = mergeServers([], [server(1, { players: 5 }), server(2, { players: 6 })], failCounts)
    const silentTwo = server(2, { online: false, players: 0 })

    const early = mergeProgress(shown, [pending(3), pending(1), silentTwo], failCounts)
    expect(early.map((s) => [s.port, s.online, s.pending === true, s.players])).toEqual([
      [3, false, true, 0],
      [1, true, false, 5],
      [2, true, false, 6],
    ])
    expect(failCounts).toEqual(new Map([['10.0.0.1:1', 0], ['10.0.0.1:2', 0]]))

    // The refresh's own merge counts the silence once and shows what the progress showed.
    const done = mergeServers(early, [server(3), server(1, { players: 7 }), silentTwo], failCounts)
    expect(done.map((s) => [s.port, s.online, s.players])).toEqual([
      [3, true, 12],
      [1, true, 7],
      [2, true, 6],
    ])
    expect(failCounts.get('10.0.0.1:2')).toBe(1)

    // Silent again in the next refresh: shown offline as soon as that is known.
    const next = mergeProgress(done, [pending(3), pending(1), silentTwo], failCounts)
    expect(next[2]).toEqual(silentTwo)
    expect(failCounts.get('10.0.0.1:2')).toBe(1)
  })
})

describe('selectedServerOf', () => {
  const list = [server(1), server(2)]
  test.each([
    { key: '10.0.0.1:2', port: 2 },
    { key: '10.0.0.1:9', port: 1 },
    { key: null, port: 1 },
  ])('key $key selects port $port', ({ key, port }) => {
    expect(selectedServerOf(list, key)?.port).toBe(port)
  })

  test('is none for an empty list', () => {
    expect(selectedServerOf([], '10.0.0.1:1')).toBeNull()
  })
})

describe('groupServers', () => {
  test('groups in the order of their first server, with "Другие" for no category', () => {
    const groups = groupServers([
      server(1, { category: 'X' }),
      server(2, { category: 'Y' }),
      server(3, { category: 'X' }),
      server(4, { category: '' }),
      server(5, { category: undefined as unknown as string }),
    ])
    expect(groups.map((g) => [g.name, g.servers.map((s) => s.port)])).toEqual([
      ['X', [1, 3]],
      ['Y', [2]],
      ['Другие', [4, 5]],
    ])
  })

  test('favourites come first within their category, each part keeping the list order', () => {
    const servers = [1, 2, 3, 4, 5].map((port) => server(port, { category: port === 2 ? 'Y' : 'X' }))
    const favourites = new Set(['10.0.0.1:5', '10.0.0.1:2', '10.0.0.1:4', '10.0.0.9:1'])
    expect(groupServers(servers, favourites).map((g) => [g.name, g.servers.map((s) => s.port)])).toEqual([
      ['X', [4, 5, 1, 3]],
      ['Y', [2]],
    ])
  })
})

describe('map names', () => {
  test.each([
    ['chernarusplus', 'Chernarus', 'chernarus'],
    ['ChernarusPlus', 'Chernarus', 'chernarus'],
    ['enoch', 'Livonia', 'livonia'],
    ['sakhal', 'Frostline', 'frostline'],
    ['deerisle', 'deerisle', 'logo'],
    ['', '—', 'logo'],
    [undefined, '—', 'logo'],
  ])('%s shows %s with the picture %s', (map, name, image) => {
    expect(mapDisplayName(map)).toBe(name)
    expect(mapImageKey(map)).toBe(image)
  })
})

describe('time of day', () => {
  test.each([
    ['00:00', true],
    ['05:59', true],
    ['06:00', false],
    ['19:59', false],
    ['20:00', true],
    ['23:59', true],
  ])('%s is night: %s', (time, night) => {
    expect(isNightTime(time)).toBe(night)
  })
})

describe('the server\'s own mods against the manifest\'s', () => {
  const rules = (ids: string[]) => ({ mods: ids.map((id) => ({ id, name: id })), dlc: [], description: '' })
  test.each([
    { listed: ['1', '2'], own: ['2', '1'], line: '' },
    { listed: ['001', '2'], own: ['1', '2', ''], line: '' },
    { listed: [], own: [], line: '' },
    { listed: ['1'], own: ['1', '2', '3'], counts: 'новых: 2, лишних: 0' },
    { listed: ['1', '2'], own: [], counts: 'новых: 0, лишних: 2' },
    { listed: ['1', '1', '2'], own: ['3', '3'], counts: 'новых: 1, лишних: 2' },
  ])('$listed against $own', ({ listed, own, line, counts }) => {
    const expected =
      counts === undefined
        ? line
        : `Моды сервера отличаются от списка сообщества (${counts}) — загружаем список сервера`
    expect(modListDifference(rules(listed).mods, rules(own))).toBe(expected)
  })
})
