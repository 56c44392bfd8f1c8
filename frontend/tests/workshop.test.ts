import { describe, expect, test } from 'vitest'
import { formatDay, formatSize } from '../src/state/workshop'

describe('the mods on disk', () => {
  test.each([
    [0, '0 Б'],
    [1023, '1023 Б'],
    [1024, '1,0 КБ'],
    [1_572_864, '1,5 МБ'],
    [2_254_857_830, '2,1 ГБ'],
    [-5, '0 Б'],
  ])('%i bytes read %s', (bytes, shown) => {
    expect(formatSize(bytes)).toBe(shown)
  })

  test('a day is written day first; no launch is a dash', () => {
    expect(formatDay(new Date(2026, 0, 5, 12).getTime() / 1000)).toBe('05.01.2026')
    expect(formatDay(0)).toBe('—')
  })
})
