import { describe, expect, test } from 'vitest'
import { earlierVisitLine } from '../src/state/earlierVisit'
import { updateProgressPercent, updateProgressText } from '../src/state/updateProgress'

// Local time, as the player's machine shows it.
const at = (year: number, month: number, day: number, hours: number, minutes: number) =>
  new Date(year, month - 1, day, hours, minutes).getTime() / 1000

describe('earlierVisitLine', () => {
  const now = new Date(2026, 11, 20, 9, 0)
  const line = 'Сайт сообщества недоступен — список от '
  test.each([
    { name: 'this year', when: at(2026, 12, 16, 18, 40), shown: `${line}16.12, 18:40` },
    { name: 'early hours', when: at(2026, 3, 5, 7, 4), shown: `${line}05.03, 07:04` },
    { name: 'another year', when: at(2025, 12, 31, 23, 59), shown: `${line}31.12.2025, 23:59` },
    { name: 'a list from the site itself', when: 0, shown: '' },
  ])('$name', ({ when, shown }) => {
    expect(earlierVisitLine(when, now)).toBe(shown)
  })
})

describe('update progress', () => {
  const mib = 1024 * 1024
  test.each([
    { received: 0, total: 48 * mib, text: 'Загружено 0,0 из 48,0 МиБ · 0%', percent: 0 },
    { received: 12.3 * mib, total: 48 * mib, text: 'Загружено 12,3 из 48,0 МиБ · 25%', percent: 25 },
    { received: 48 * mib, total: 48 * mib, text: 'Загружено 48,0 из 48,0 МиБ · 100%', percent: 100 },
    // A server that sends more than it announced never shows more than the whole.
    { received: 50 * mib, total: 48 * mib, text: 'Загружено 50,0 из 48,0 МиБ · 100%', percent: 100 },
    { received: 5.04 * mib, total: 0, text: 'Загружено 5,0 МиБ', percent: null },
  ])('$text', ({ received, total, text, percent }) => {
    const progress = { active: true, received, total }
    expect(updateProgressText(progress)).toBe(text)
    expect(updateProgressPercent(progress)).toBe(percent)
  })
})
