import { describe, expect, test } from 'vitest'
import { avatarLetter, displayName } from '../src/state/account'
import { adoptSteamNick, sanitizeNick } from '../src/state/nick'

describe('sanitizeNick', () => {
  test.each([
    ['Survivor', 'Survivor'],
    ['Выживший_из_Стима', '__'],
    ['a b_c-d[e]f.g', 'a b_c-d[e]f.g'],
    ['Hi!, there', 'Hi there'],
    ['tab\there\nline', 'tabhereline'],
    ['ünïcode 😀 9', 'ncode  9'],
    ['<script>', 'script'],
    ['', ''],
    [undefined, ''],
    [null, ''],
  ])('%j becomes %j', (input, output) => {
    expect(sanitizeNick(input)).toBe(output)
  })
})

describe('adoptSteamNick', () => {
  test.each([
    { stored: 'Survivor', steam: '  Sniper Wolf  ', result: 'Sniper Wolf' },
    { stored: '', steam: 'Sniper', result: 'Sniper' },
    { stored: 'Mine', steam: 'Sniper', result: 'Mine' },
    { stored: 'Survivor', steam: 'Выживший', result: 'Survivor' },
    { stored: 'Survivor', steam: '   ', result: 'Survivor' },
    { stored: 'Survivor', steam: 'Выживший_из_Стима', result: '__' },
    { stored: 'survivor', steam: 'Sniper', result: 'survivor' },
    { stored: 'Survivor', steam: 'x'.repeat(40), result: 'x'.repeat(40) },
  ])('stored $stored with Steam nick $steam gives $result', ({ stored, steam, result }) => {
    expect(adoptSteamNick(stored, steam)).toBe(result)
  })
})

describe('account chip', () => {
  test.each([
    { account: 'Выживший_из_Стима', settings: 'Survivor', name: 'Выживший_из_Стима', letter: 'В' },
    { account: '', settings: 'sniper', name: 'sniper', letter: 'S' },
    { account: '   ', settings: 'Survivor', name: '   ', letter: '?' },
    { account: '', settings: '', name: '?', letter: '?' },
    { account: '  ёж', settings: '', name: '  ёж', letter: 'Ё' },
    { account: '😀x', settings: '', name: '😀x', letter: '😀' },
  ])('account $account, settings $settings', ({ account, settings, name, letter }) => {
    expect(displayName(account, settings)).toBe(name)
    expect(avatarLetter(displayName(account, settings))).toBe(letter)
  })
})
