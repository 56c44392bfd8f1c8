import { join } from 'node:path'
import { fallbackServerHost } from '@build-settings'
import type { Browser, BrowserContext, Page } from 'playwright-core'
import { afterAll, beforeAll, describe, expect, test } from 'vitest'
import { artifactsDir, launchChromium, openPage, serveDist } from './support'

// The page without a mouse: keys, and a controller handed in through `navigator.getGamepads`.

let browser: Browser
let origin: string
let closeServer: () => Promise<void>

beforeAll(async () => {
  ;({ origin, close: closeServer } = await serveDist())
  browser = await launchChromium()
})

afterAll(async () => {
  await browser?.close()
  await closeServer?.()
})

// The focused element as the player would name it: its tooltip, else its text; "menu" and its
// text for a side-bar item; "field" and its class for a text field.
const focused = (page: Page) =>
  page.evaluate(() => {
    const element = document.activeElement
    if (!(element instanceof HTMLElement) || element === document.body) return null
    if (element instanceof HTMLInputElement) return `field ${element.className}`
    const label =
      element.getAttribute('title') ?? element.querySelector('.srv-name > span, .title')?.textContent
    const name = (label ?? element.textContent ?? '').replace(/\s+/g, ' ').trim()
    return element.matches('.navitem') ? `menu ${name}` : name
  })

const selected = (page: Page) => page.locator('.sel-name strong').textContent()

// The page with a bridge whose answers `answers` (a script text of an object of functions)
// gives; methods it lacks answer null.
async function openWithBridge(answers: string, viewport = { width: 1120, height: 760 }) {
  const context = await browser.newContext({ viewport })
  await context.route('**/*', (route) =>
    route.request().url().startsWith(`${origin}/`) ? route.continue() : route.abort(),
  )
  await context.addInitScript(`
    window.velmora = {
      call(method, args) {
        const answers = ${answers}
        const answer = answers[method]
        return answer ? Promise.resolve().then(() => answer(...args)) : Promise.resolve(null)
      },
    }
  `)
  const page = await context.newPage()
  await page.goto(`${origin}/`)
  return { context, page }
}

const twoGroups = `[
  { label: 'Alpha', category: 'A', host: '127.0.0.1', port: 2302, query: 27016, online: true, name: '', map: 'chernarusplus', players: 1, max: 60, pingMs: 30 },
  { label: 'Bravo', category: 'B', host: '127.0.0.1', port: 2402, query: 27017, online: true, name: '', map: 'enoch', players: 2, max: 60, pingMs: 31 },
  { label: 'Charlie', category: 'A', host: '127.0.0.1', port: 2502, query: 27018, online: true, name: '', map: 'sakhal', players: 3, max: 60, pingMs: 32 },
]`

describe('keys', () => {
  test('Tab walks the title bar, the update bar, the side bar, the list as one stop and the action bar', async () => {
    const { context, page } = await openWithBridge(`{
      GetServers: () => ${twoGroups},
      GetInfo: () => ({ currentVersion: '1.4.0', latestVersion: '1.5.0', updateAvailable: true, downloadUrl: '', news: [] }),
      GetConfig: () => ({ nick: 'Wolf', gamePath: '', params: '' }),
      GetSteamUser: () => ({ steamId: '', nick: '', avatar: '' }),
      IsGameRunning: () => false,
    }`)
    await page.locator('.srv').nth(2).waitFor()
    await page.locator('.srv', { hasText: 'Charlie' }).click()
    await page.locator('.account').focus()

    const order = [
      'Свернуть',
      'Развернуть',
      'Закрыть',
      'Обновить сейчас',
      'menu Играть',
      'menu Новости',
      'menu Настройки',
      'Discord',
      'Telegram',
      'Обновить',
      'Charlie',
      'Играть',
    ]
    const walked: Array<string | null> = []
    for (let step = 0; step < order.length; step += 1) {
      await page.keyboard.press('Tab')
      walked.push(await focused(page))
    }
    expect(walked).toEqual(order)
    const reversed: Array<string | null> = []
    for (let step = 0; step < 3; step += 1) {
      await page.keyboard.press('Shift+Tab')
      reversed.push(await focused(page))
    }
    expect(reversed).toEqual(['Charlie', 'Обновить', 'Telegram'])

    // The ring, in the accent, on whatever the keys reach; a click shows none.
    const ring = (selector: string) =>
      page.locator(selector).evaluate((element) => {
        const style = getComputedStyle(element)
        return `${style.outlineStyle} ${style.outlineWidth} ${style.outlineColor}`
      })
    expect(await ring(':focus')).toBe('solid 2px rgb(193, 68, 14)')
    await page.locator('.navitem', { hasText: 'Новости' }).click()
    expect(await focused(page)).toBe('menu Новости')
    expect(await ring('.navitem.active')).toMatch(/^none /)
    await context.close()
  })

  test('arrows choose servers across categories, leave the list both ways, and Enter plays', async () => {
    const { context, page, console } = await openPage(browser, origin)
    await page.locator('.srv').nth(3).waitFor()

    // Each key, and where the focus is after it. Nothing is focused at first: the first arrow
    // shows where the player stands.
    const walk: Array<[string, string]> = [
      ['ArrowDown', 'Velmora Lite #1'],
      ['ArrowDown', 'Velmora Lite #2'],
      ['ArrowDown', 'Velmora Lite #3'],
      // On into the next category.
      ['ArrowDown', 'Velmora Modded #1'],
      // Out of the list both ways, and back in at the chosen card.
      ['ArrowDown', 'Играть'],
      ['ArrowUp', 'Velmora Modded #1'],
      ['ArrowLeft', 'menu Играть'],
      ['ArrowDown', 'menu Новости'],
      ['ArrowRight', 'Velmora Modded #1'],
      ['ArrowUp', 'Velmora Lite #3'],
      ['ArrowUp', 'Velmora Lite #2'],
      ['ArrowUp', 'Velmora Lite #1'],
      ['ArrowUp', 'Обновить'],
      ['ArrowDown', 'Velmora Lite #1'],
      ['ArrowDown', 'Velmora Lite #2'],
    ]
    for (const [key, expected] of walk) {
      await page.keyboard.press(key)
      expect(await focused(page), `${key} to ${expected}`).toBe(expected)
      // The choice follows the focus through the list and stays when the focus leaves it.
      if (expected.startsWith('Velmora')) {
        expect(await selected(page)).toBe(expected)
        expect(await page.locator('.srv.sel .srv-name > span:first-child').textContent()).toBe(expected)
      }
    }
    expect(await selected(page)).toBe('Velmora Lite #2')

    await page.keyboard.press('Enter')
    await page.locator('button.stop').waitFor()
    expect(console.filter((line) => line.startsWith('[mock] launch'))).toEqual([
      expect.stringMatching(`^\\[mock\\] launch ${fallbackServerHost} 2402 `),
    ])
    // Enter on a card never stops the game: that is the stop button's work.
    await page.keyboard.press('Enter')
    await page.keyboard.press('Tab')
    expect(await focused(page)).toBe('Закрыть игру')
    await page.keyboard.press('Enter')
    await page.locator('button.play').waitFor()
    // The play button took the stop button's place, and the focus with it.
    expect(await focused(page)).toBe('Играть')
    expect(await page.evaluate(() => document.activeElement?.classList.contains('play'))).toBe(true)
    expect(console.filter((line) => line.startsWith('[mock] launch'))).toHaveLength(1)
    await context.close()
  })

  test('Escape dismisses the toast and leads back to the list; Ctrl+PageDown and Ctrl+PageUp switch views', async () => {
    const { context, page } = await openWithBridge(`{
      GetServers: () => ${twoGroups},
      GetInfo: () => ({ currentVersion: '1.4.0', latestVersion: '1.4.0', updateAvailable: false, downloadUrl: '', news: [{ date: '', title: 'Вайп', body: 'В субботу.' }] }),
      IsGameRunning: () => false,
      LaunchGame: () => Promise.reject('Steam не запущен'),
    }`)
    await page.locator('.srv').nth(2).waitFor()
    // Enter with nothing focused plays the selected server.
    await page.keyboard.press('Enter')
    await page.locator('.toast', { hasText: 'Ошибка: Steam не запущен' }).waitFor()
    await page.keyboard.press('Escape')
    expect(await page.locator('.toast').count()).toBe(0)

    const view = () => page.locator('.hero h1').textContent()
    const steps: Array<[string, string, string | null]> = [
      ['Control+PageDown', 'Новости', 'Вайп'],
      ['Control+PageDown', 'Настройки', 'field nick'],
      ['Control+PageDown', 'Выбери сервер и заходи', 'Alpha'],
      ['Control+PageUp', 'Настройки', 'field nick'],
      ['Escape', 'Выбери сервер и заходи', 'Alpha'],
    ]
    for (const [key, heading, entry] of steps) {
      await page.keyboard.press(key)
      expect(await view()).toBe(heading)
      expect(await focused(page)).toBe(entry)
    }
    await page.keyboard.press('Escape')
    expect(await view()).toBe('Выбери сервер и заходи')
    await context.close()
  })

  test('the settings and a long news item by keys alone', async () => {
    const { context, page, console } = await openPage(browser, origin)
    // Presses a key and checks where the focus is then.
    const step = async (key: string, expected: string) => {
      await page.keyboard.press(key)
      expect(await focused(page), key).toBe(expected)
    }
    await page.locator('.srv').first().waitFor()
    await page.locator('.navitem', { hasText: 'Настройки' }).focus()
    await page.keyboard.press('Enter')
    await step('ArrowRight', 'field nick')
    await page.keyboard.press('Control+A')
    await page.keyboard.type('Wolf!')
    // The arrows across a field move its caret; up and down leave it.
    await page.keyboard.press('ArrowLeft')
    await page.keyboard.type('_')
    expect(await page.locator('input.nick').inputValue()).toBe('Wol_f')
    await step('ArrowDown', 'field game-path')
    await step('ArrowRight', 'field game-path')
    await step('Tab', 'Найти')
    await page.keyboard.press('Enter')
    await page.locator('.detect-msg', { hasText: 'Найдено' }).waitFor()
    expect(await page.locator('input.game-path').inputValue()).toBe('C:\\...\\DayZ\\DayZ_x64.exe (mock)')
    await step('ArrowDown', 'field params')
    await step('ArrowDown', 'Сохранить')
    await page.keyboard.press('Enter')
    await page.locator('.savedok').waitFor()
    expect(console).toContainEqual(expect.stringContaining('[mock] saveConfig'))
    await context.close()

    const long = 'Длинная новость о вайпе и о новых правилах сервера. '.repeat(120)
    const news = await openWithBridge(`{
      GetInfo: () => ({ currentVersion: '1.4.0', latestVersion: '1.4.0', updateAvailable: false, downloadUrl: '', news: [
        { date: '2026-12-12', title: 'Первая', body: 'Коротко.' },
        { date: '2026-12-05', title: 'Длинная', body: ${JSON.stringify(long)} },
        { date: '2026-11-28', title: 'Третья', body: 'Коротко.' },
      ] }),
    }`)
    await news.page.keyboard.press('Control+PageDown')
    expect(await focused(news.page)).toBe('Первая')
    await news.page.keyboard.press('ArrowDown')
    expect(await focused(news.page)).toBe('Длинная')
    // Down reads on through the long item before the focus moves to the next one.
    const scrolled = () => news.page.locator('.scroll').evaluate((area) => area.scrollTop)
    const seen: number[] = []
    for (let press = 0; press < 30 && (await focused(news.page)) === 'Длинная'; press += 1) {
      seen.push(await scrolled())
      await news.page.keyboard.press('ArrowDown')
    }
    expect(await focused(news.page)).toBe('Третья')
    expect(seen.length).toBeGreaterThan(2)
    expect(seen).toEqual([...seen].sort((a, b) => a - b))
    const bottom = await news.page.evaluate(() => {
      const item = document.querySelectorAll('.news')[1]!.getBoundingClientRect()
      return item.bottom <= document.querySelector('.scroll')!.getBoundingClientRect().bottom
    })
    expect(bottom).toBe(true)
    await news.context.close()
  })
})

// A controller in the standard layout that the test presses, in place of the browser's.
const fakeController = `
  const pad = {
    index: 0, id: 'test controller', connected: true, mapping: 'standard', timestamp: 0,
    axes: [0, 0, 0, 0],
    buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })),
  }
  let plugged = false
  navigator.getGamepads = () => (plugged ? [pad, null, null, null] : [null, null, null, null])
  window.testController = {
    plugIn(held) {
      for (const button of held) pad.buttons[button].pressed = true
      plugged = true
      window.dispatchEvent(new Event('gamepadconnected'))
    },
    set(button, pressed) { pad.buttons[button].pressed = pressed },
    tilt(axis, value) { pad.axes[axis] = value },
  }
`

describe('controller', () => {
  const A = 0
  const B = 1
  const LB = 4
  const RB = 5
  const UP = 12
  const DOWN = 13
  const LEFT = 14

  let context: BrowserContext
  let page: Page
  let console: string[]

  // One press, long enough for a few frames and far too short to repeat.
  async function press(button: number) {
    await page.evaluate((index) => (window as any).testController.set(index, true), button)
    await page.clock.runFor(50)
    await page.evaluate((index) => (window as any).testController.set(index, false), button)
    await page.clock.runFor(50)
  }

  async function tilt(axis: number, value: number) {
    await page.evaluate(
      ([index, amount]) => (window as any).testController.tilt(index, amount),
      [axis, value],
    )
    await page.clock.runFor(50)
  }

  test('moves, plays, switches views and goes back with the buttons the keys stand for', async () => {
    ;({ context, page, console } = await openPage(browser, origin, {}, { fakeClock: true }))
    await page.evaluate(fakeController)
    await page.clock.runFor(400)
    expect(await page.locator('.srv').count()).toBe(4)

    // The press that made the browser reveal the controller does nothing.
    await page.evaluate((held) => (window as any).testController.plugIn(held), [A])
    await page.clock.runFor(100)
    await page.evaluate(() => (window as any).testController.set(0, false))
    await page.clock.runFor(50)
    expect(console.filter((line) => line.startsWith('[mock] launch'))).toEqual([])
    expect(await focused(page)).toBe(null)

    await press(DOWN)
    expect(await focused(page)).toBe('Velmora Lite #1')
    await press(DOWN)
    expect(await focused(page)).toBe('Velmora Lite #2')
    // The left stick, as far as it is pushed and then let go.
    await tilt(1, 0.9)
    await tilt(1, 0)
    expect(await focused(page)).toBe('Velmora Lite #3')
    await tilt(1, -0.4)
    await tilt(1, 0)
    expect(await focused(page)).toBe('Velmora Lite #3')
    await press(UP)
    expect(await selected(page)).toBe('Velmora Lite #2')

    await press(A)
    await page.clock.runFor(100)
    expect(console.filter((line) => line.startsWith('[mock] launch'))).toEqual([
      expect.stringMatching(`^\\[mock\\] launch ${fallbackServerHost} 2402 `),
    ])
    await page.locator('button.stop').waitFor()

    const view = () => page.locator('.hero h1').textContent()
    await press(RB)
    expect(await view()).toBe('Новости')
    expect(await focused(page)).toBe('Кастомный лаунчер Velmora')
    await press(RB)
    expect(await view()).toBe('Настройки')
    await press(LB)
    await press(LB)
    expect(await view()).toBe('Выбери сервер и заходи')
    await press(RB)
    await press(B)
    expect(await view()).toBe('Выбери сервер и заходи')
    expect(await focused(page)).toBe('Velmora Lite #2')

    // A on a button presses it: here the side bar's news item.
    await press(LEFT)
    await press(DOWN)
    expect(await focused(page)).toBe('menu Новости')
    await press(A)
    expect(await view()).toBe('Новости')

    // Held, a direction repeats: the first move at once, then after 400 ms and every 130 ms.
    await press(B)
    await press(UP)
    expect(await focused(page)).toBe('Velmora Lite #1')
    await page.evaluate((index) => (window as any).testController.set(index, true), DOWN)
    await page.clock.runFor(560)
    await page.evaluate((index) => (window as any).testController.set(index, false), DOWN)
    await page.clock.runFor(50)
    expect(await focused(page)).toBe('Velmora Modded #1')
    await context.close()
  })
})

// Long texts of a community, as the back end would pass them on.
const hostileCommunity = (() => {
  const word = (stem: string, times: number) => stem.repeat(times)
  return `{
    GetServers: () => [
      { label: ${JSON.stringify(word('ДлинноеНазваниеСервера', 12))}, category: ${JSON.stringify(word('Категория', 20))}, host: '127.0.0.1', port: 2302, query: 27016, badge: 'Требует DLC', online: true, name: '', map: ${JSON.stringify(word('deerisle', 30))}, players: 59, max: 60, pingMs: 999, mods: [{ id: '1', name: 'CF' }] },
      { label: 'Velmora Lite #2', category: 'NoMods', host: '127.0.0.1', port: 2402, query: 27017, online: false, name: '', map: '', players: 0, max: 0, pingMs: 0 },
    ],
    GetInfo: () => ({ currentVersion: '1.4.0', latestVersion: ${JSON.stringify(word('1.5.0-rc', 30))}, updateAvailable: true, downloadUrl: '', news: [
      { date: '2026-12-12', title: ${JSON.stringify(word('Заголовок', 25))}, body: ${JSON.stringify('https://example.invalid/' + word('путь/', 60))} },
    ] }),
    GetConfig: () => ({ nick: 'Wolf', gamePath: ${JSON.stringify('/home/deck/.local/share/Steam/' + word('steamapps/', 30))}, params: '-nosplash' }),
    GetSteamUser: () => ({ steamId: '', nick: 'Очень-длинное-имя-в-стиме-которое-не-помещается', avatar: '' }),
    IsGameRunning: () => false,
  }`
})()

describe('Deck screen, 1280×800 at scale 1', () => {
  test('no view scrolls sideways or runs past the window, and no text is smaller than 10 px', async () => {
    const { context, page } = await openWithBridge(hostileCommunity, { width: 1280, height: 800 })
    await page.locator('.srv').nth(1).waitFor()
    await page.locator('.account .nm', { hasText: 'Очень' }).waitFor()
    const layout = () =>
      page.evaluate(() => {
        const outside: string[] = []
        const sideways: string[] = []
        let smallest = Infinity
        for (const element of document.querySelectorAll<HTMLElement>('.app *')) {
          if (element.closest('.glow, .wall, input') !== null) continue
          const box = element.getBoundingClientRect()
          if (box.width === 0) continue
          if (box.right > window.innerWidth + 0.5 || box.left < -0.5) outside.push(element.className)
          const overflow = getComputedStyle(element).overflowX
          if ((overflow === 'auto' || overflow === 'scroll') && element.scrollWidth > element.clientWidth) {
            sideways.push(element.className)
          }
          const hasText = Array.from(element.childNodes).some(
            (node) => node.nodeType === Node.TEXT_NODE && node.textContent!.trim() !== '',
          )
          if (hasText) smallest = Math.min(smallest, parseFloat(getComputedStyle(element).fontSize))
        }
        const page = document.scrollingElement!
        return { outside, sideways, pageScrolls: page.scrollWidth > page.clientWidth, smallest }
      })
    const fits = { outside: [], sideways: [], pageScrolls: false, smallest: 10 }
    expect(await layout()).toEqual(fits)
    await page.screenshot({ path: join(artifactsDir, 'deck-play.png') })
    await page.keyboard.press('Control+PageDown')
    expect(await layout()).toEqual(fits)
    await page.screenshot({ path: join(artifactsDir, 'deck-news.png') })
    await page.keyboard.press('Control+PageDown')
    expect(await layout()).toEqual(fits)
    await page.screenshot({ path: join(artifactsDir, 'deck-settings.png') })
    await context.close()
  })

  test('the nick field leaves a word alone while an on-screen keyboard composes it, then filters it', async () => {
    const { context, page } = await openPage(browser, origin)
    await page.locator('.navitem', { hasText: 'Настройки' }).click()
    const nick = page.locator('input.nick')
    await nick.fill('')
    await nick.focus()
    const keyboard = await context.newCDPSession(page)
    await keyboard.send('Input.imeSetComposition', { text: 'wo!', selectionStart: 3, selectionEnd: 3 })
    expect(await nick.inputValue()).toBe('wo!')
    await keyboard.send('Input.imeSetComposition', { text: 'wolf!', selectionStart: 5, selectionEnd: 5 })
    await keyboard.send('Input.insertText', { text: 'wolf!' })
    expect(await nick.inputValue()).toBe('wolf')
    await page.keyboard.type(' 2')
    expect(await nick.inputValue()).toBe('wolf 2')
    await context.close()
  })
})
