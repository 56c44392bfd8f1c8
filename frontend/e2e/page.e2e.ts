import { mkdirSync } from 'node:fs'
import { join } from 'node:path'
import { discordInviteURL, fallbackServerHost, telegramURL } from '@build-settings'
import type { Browser } from 'playwright-core'
import { afterAll, beforeAll, describe, expect, test } from 'vitest'
import { artifactsDir, launchChromium, openPage, serveDist } from './support'

// The built page, opened outside the launcher window, runs on its sample data.

let browser: Browser
let origin: string
let closeServer: () => Promise<void>

const communityPages = {
  [discordInviteURL]: '<title>local discord stand-in</title>',
  [telegramURL]: '<title>local telegram stand-in</title>',
}

beforeAll(async () => {
  ;({ origin, close: closeServer } = await serveDist())
  browser = await launchChromium()
  mkdirSync(artifactsDir, { recursive: true })
})

afterAll(async () => {
  await browser?.close()
  await closeServer?.()
})

describe('sample mode', () => {
  test('shows the four sample servers after the sample delay, the first one selected', async () => {
    const { context, page } = await openPage(browser, origin, {}, { fakeClock: true })
    await page.clock.runFor(300)
    expect(await page.locator('.srv').count()).toBe(0)
    expect(await page.locator('.refresh').textContent()).toContain('Обновление…')
    await page.clock.runFor(60)
    expect(await page.locator('.srv').count()).toBe(4)
    expect(await page.locator('.srv').allTextContents()).toEqual([
      expect.stringContaining('Velmora Lite #1'),
      expect.stringContaining('Velmora Lite #2'),
      expect.stringContaining('Velmora Lite #3'),
      expect.stringContaining('Velmora Modded #1'),
    ])
    expect(await page.locator('.srv.sel').textContent()).toContain('Velmora Lite #1')
    expect((await page.locator('.sel-name strong').textContent())?.trim()).toBe('Velmora Lite #1')
    expect(await page.locator('.cat-h').allTextContents()).toEqual(['NoMods3 серв.', 'Modded1 серв.'])
    expect(await page.locator('.refresh').textContent()).toContain('Обновить')
    await context.close()
  })

  test('shows the Steam sample account on the chip and adopts only what the nick filter keeps', async () => {
    const { context, page } = await openPage(browser, origin)
    await expect.poll(() => page.locator('.account .nm').textContent()).toBe('Выживший_из_Стима')
    expect((await page.locator('.account .av').textContent())?.trim()).toBe('В')
    await page.locator('.account').click()
    expect(await page.locator('input.nick').inputValue()).toBe('__')
    await context.close()
  })

  test('keeps unsaved edits across the three views', async () => {
    const { context, page } = await openPage(browser, origin)
    await page.locator('.navitem', { hasText: 'Настройки' }).click()
    await page.locator('input.nick').fill('')
    await page.locator('input.nick').pressSequentially('Ив an!_[x]')
    expect(await page.locator('input.nick').inputValue()).toBe(' an_[x]')
    await page.locator('input.params').fill('-nosplash')
    await page.locator('.navitem', { hasText: 'Новости' }).click()
    expect(await page.locator('.news .title').textContent()).toBe('Кастомный лаунчер Velmora')
    await page.locator('.navitem', { hasText: 'Играть' }).click()
    await page.locator('.navitem', { hasText: 'Настройки' }).click()
    expect(await page.locator('input.nick').inputValue()).toBe(' an_[x]')
    expect(await page.locator('input.params').inputValue()).toBe('-nosplash')
    expect(await page.locator('.navitem.active').textContent()).toContain('Настройки')
    await context.close()
  })

  test('plays and stops the sample game', async () => {
    const { context, page, console } = await openPage(browser, origin)
    await page.locator('.srv').first().waitFor()
    await page.locator('.srv', { hasText: 'Velmora Lite #2' }).click()
    await page.locator('button.play').click()
    await page.locator('button.stop', { hasText: 'Закрыть игру' }).waitFor()
    expect(console).toContainEqual(expect.stringMatching(`^\\[mock\\] launch ${fallbackServerHost} 2402 __ `))
    await page.locator('button.stop').click()
    await page.locator('button.play', { hasText: 'Играть' }).waitFor()
    expect(console.filter((line) => line.startsWith('policy refused'))).toEqual([])
    await context.close()
  })

  test('opens the community links in a new window, and the window buttons do nothing', async () => {
    const { context, page } = await openPage(browser, origin, communityPages)
    for (const [label, link] of [
      ['Discord', discordInviteURL],
      ['Telegram', telegramURL],
    ] as const) {
      const opened = context.waitForEvent('page')
      await page.locator('.cbtn', { hasText: label }).click()
      const popup = await opened
      await popup.waitForLoadState()
      expect(popup.url()).toBe(link)
      await popup.close()
    }
    for (const title of ['Свернуть', 'Развернуть', 'Закрыть']) await page.getByTitle(title).click()
    expect(await page.locator('.app').isVisible()).toBe(true)
    await context.close()
  })

  test('draws the badge in its colour and stops turning the refresh icon for reduced motion', async () => {
    const { context, page } = await openPage(browser, origin)
    await page.locator('.badge').waitFor()
    expect(await page.locator('.badge').evaluate((badge) => getComputedStyle(badge).color)).toBe(
      'rgb(168, 85, 247)',
    )
    await page.emulateMedia({ reducedMotion: 'reduce' })
    await page.evaluate(() => document.querySelector('.refresh')?.classList.add('spin'))
    expect(
      await page.locator('.refresh .icon').evaluate((icon) => getComputedStyle(icon).animationName),
    ).toBe('none')
    await page.emulateMedia({ reducedMotion: 'no-preference' })
    expect(
      await page.locator('.refresh .icon').evaluate((icon) => getComputedStyle(icon).animationName),
    ).toBe('spin')
    await context.close()
  })

  test('marks the title bar as the drag region and its buttons as not', async () => {
    const { context, page } = await openPage(browser, origin)
    const pressed = (selector: string) =>
      page
        .locator(selector)
        .first()
        .evaluate((element) => {
          const down = new MouseEvent('mousedown', { bubbles: true, cancelable: true })
          element.dispatchEvent(down)
          return [getComputedStyle(element).getPropertyValue('--window-drag').trim(), down.defaultPrevented]
        })
    expect(await pressed('.titlebar')).toEqual(['drag', true])
    expect(await pressed('.brand-name')).toEqual(['drag', true])
    expect(await pressed('.account')).toEqual(['no-drag', false])
    expect(await pressed('.wbtn')).toEqual(['no-drag', false])
    expect(await pressed('.navitem')).toEqual(['', false])
    await context.close()
  })

  test('cards show what each server says of itself; the selected one its own mod list', async () => {
    const { context, page } = await openPage(browser, origin)
    const card = (label: string) => page.locator('.srv', { hasText: label })
    await card('Velmora Modded #1').waitFor()
    const tags = (label: string) => card(label).locator('.tag').allTextContents()
    expect((await tags('Velmora Lite #2')).map((tag) => tag.trim())).toEqual([
      '22:40',
      '1-е лицо',
      'Очередь: 3',
    ])
    expect(await card('Velmora Lite #2').locator('.tag.time').getAttribute('class')).toContain('night')
    expect(await card('Velmora Lite #1').locator('.tag.time').getAttribute('class')).toContain('day')
    expect(await card('Velmora Modded #1').locator('.lock').count()).toBe(1)
    expect(await page.locator('.lock').count()).toBe(1)

    await card('Velmora Modded #1').click()
    await card('Velmora Modded #1').locator('.mods-list').waitFor()
    const modded = card('Velmora Modded #1')
    const shown = async (selector: string) =>
      (await modded.locator(selector).textContent())?.replace(/\s+/g, ' ').trim()
    expect(await shown('.mods-h')).toBe('Моды сервера · 3')
    expect(await shown('.mods-list')).toBe('CF · Community-Online-Tools · Velmora-Pack')
    expect(await shown('.tag.dlc')).toBe('Нужно DLC: Livonia')
    // Frostline's server has its badge, which says it already.
    await card('Velmora Lite #3').click()
    await card('Velmora Lite #3').locator('.srv-mods').waitFor()
    expect(await card('Velmora Lite #3').locator('.tag.dlc').count()).toBe(0)
    await card('Velmora Modded #1').click()
    await page.screenshot({ path: join(artifactsDir, 'play-server-rules.png'), animations: 'disabled' })
    await context.close()
  })

  test('the log buttons stand below the mods and answer in sample mode', async () => {
    const { context, page, console } = await openPage(browser, origin)
    await page.locator('.navitem', { hasText: 'Настройки' }).click()
    const tools = page.locator('.log-tools')
    expect(await tools.locator('h2').textContent()).toBe('Журнал')
    const mods = await page.locator('.mods-disk').boundingBox()
    const box = await tools.boundingBox()
    expect(box!.y).toBeGreaterThanOrEqual(mods!.y + mods!.height)
    await page.locator('.btn-log-folder', { hasText: 'Открыть папку журнала' }).click()
    await page.locator('.btn-copy-info', { hasText: 'Скопировать сведения' }).click()
    await page.locator('.log-msg', { hasText: 'Скопировано' }).waitFor()
    expect(console).toContainEqual('[mock] openLogFolder')
    expect(console).toContainEqual('[mock] copyDiagnostics')
    await tools.scrollIntoViewIfNeeded()
    await page.screenshot({ path: join(artifactsDir, 'settings-log.png'), animations: 'disabled' })
    await context.close()
  })

  test('screenshots of the three views', async () => {
    const { context, page } = await openPage(browser, origin)
    await page.locator('.srv').nth(3).waitFor()
    await page.locator('.account .nm', { hasText: 'Выживший_из_Стима' }).waitFor()
    await page.screenshot({ path: join(artifactsDir, 'play.png'), animations: 'disabled' })
    await page.locator('.navitem', { hasText: 'Новости' }).click()
    await page.screenshot({ path: join(artifactsDir, 'news.png'), animations: 'disabled' })
    await page.locator('.navitem', { hasText: 'Настройки' }).click()
    await page.screenshot({ path: join(artifactsDir, 'settings.png'), animations: 'disabled' })
    await context.close()
  })
})

// The same page with a scripted bridge in place of the window's, to see the busy states.
const scriptedBridge = `
  window.velmora = {
    progress: { active: true, done: 1, total: 2, current: 'Community-Online-Tools-With-A-Very-Long-Folder-Name-That-Goes-On', pct: 64 },
    call(method, args) {
      const servers = [
        { label: 'Velmora Lite #1', category: 'NoMods', host: '127.0.0.1', port: 2302, query: 27016, online: true, name: '', map: 'chernarusplus', players: 41, max: 60, pingMs: 38 },
        { label: 'Velmora Lite #2', category: 'NoMods', host: '127.0.0.1', port: 2402, query: 27017, online: false, name: '', map: '', players: 0, max: 0, pingMs: 0, error: 'timeout' },
        { label: 'Velmora Modded #1', category: 'Modded', host: '127.0.0.1', port: 2602, query: 27019, badge: 'PvP', badgeColor: '#22c55e', mods: [{ id: '1', name: 'CF' }, { id: '2', name: 'COT' }], online: true, name: '', map: 'enoch', players: 8, max: 60, pingMs: 40 },
      ]
      const answers = {
        GetServers: () => servers,
        GetInfo: () => ({ currentVersion: '1.4.0', latestVersion: '1.5.0', updateAvailable: true, downloadUrl: '', news: null }),
        GetConfig: () => ({ nick: 'Wolf', gamePath: '', params: '' }),
        GetSteamUser: () => ({ steamId: '', nick: 'A-very-long-Steam-persona-name-indeed', avatar: '' }),
        IsGameRunning: () => false,
        GetModProgress: () => this.progress,
        LaunchGame: () => args[1] === 2602 ? new Promise(() => {}) : Promise.reject('Steam не запущен'),
      }
      const answer = answers[method]
      return Promise.resolve(answer ? answer() : null)
    },
  }
`

// The built page with `bridge` (a script that sets window.velmora) in place of the window's,
// reaching nothing beyond the local server.
async function openWithBridge(viewport: { width: number; height: number }, bridge: string) {
  const context = await browser.newContext({ viewport })
  await context.route('**/*', (route) =>
    route.request().url().startsWith(`${origin}/`) ? route.continue() : route.abort(),
  )
  await context.addInitScript(bridge)
  const page = await context.newPage()
  await page.goto(`${origin}/`)
  return { context, page }
}

// GetServers answers once the test calls window.endRefresh(); until then GetListProgress has the
// first server answered and the second still asked. The list is from 16.12, 18:40 local time.
const waitingBridge = `
  window.velmora = {
    refreshed: null,
    received: 0,
    call(method) {
      const server = (label, port, fields) => ({ label, category: 'NoMods', host: '127.0.0.1', port,
        query: port + 1, online: true, name: '', map: 'chernarusplus', players: 41, max: 60, pingMs: 38,
        ...fields })
      const answered = server('Velmora Lite #1', 2302, {})
      const asked = server('Velmora Lite #2', 2402, { online: false, map: '', players: 0, max: 0,
        pingMs: 0, pending: true, mods: [{ id: '1', name: 'CF' }] })
      const earlierVisitAt = new Date(2026, 11, 16, 18, 40).getTime() / 1000
      const answers = {
        GetServers: () => new Promise((resolve) => {
          window.endRefresh = () => resolve([answered, { ...asked, pending: false, error: 'timeout' }])
        }),
        GetListProgress: () => ({ active: true, servers: [answered, asked], earlierVisitAt }),
        GetInfo: () => ({ currentVersion: '1.4.0', latestVersion: '1.5.0', updateAvailable: true,
          downloadUrl: '', news: null, earlierVisitAt }),
        GetConfig: () => ({ nick: 'Wolf', gamePath: '', params: '' }),
        GetSteamUser: () => ({ steamId: '', nick: '', avatar: '' }),
        IsGameRunning: () => false,
        PerformUpdate: () => new Promise(() => {}),
        GetUpdateProgress: () => {
          this.received = Math.min(this.received + 7 * 1024 * 1024, 48 * 1024 * 1024)
          return { active: true, received: this.received, total: 48 * 1024 * 1024 }
        },
      }
      const answer = answers[method]
      return Promise.resolve(answer ? answer() : null)
    },
  }
`

describe('with a bridge', () => {
  test('mod progress, offline card, update bar and the launch error toast', async () => {
    const { context, page } = await openWithBridge({ width: 1120, height: 760 }, scriptedBridge)
    await page.locator('.srv').nth(2).waitFor()
    expect(await page.locator('.updatebar .u-txt').textContent()).toBe(
      'Доступно обновление лаунчера — версия 1.5.0',
    )
    const name = page.locator('.account .nm')
    expect(await name.evaluate((element) => element.getBoundingClientRect().width)).toBeLessThanOrEqual(130)
    expect(await name.evaluate((element) => element.scrollWidth > element.clientWidth)).toBe(true)

    await page.locator('.srv', { hasText: 'Velmora Lite #2' }).click()
    await page.locator('button.play').click()
    await page.locator('.toast', { hasText: 'Ошибка: Steam не запущен' }).waitFor()
    await page.screenshot({ path: join(artifactsDir, 'play-error.png'), animations: 'disabled' })

    await page.locator('.srv', { hasText: 'Velmora Modded #1' }).click()
    await page.locator('button.play').click()
    await page.locator('.modcur').waitFor()
    expect(await page.locator('.lbl').textContent()).toBe('Загрузка модов · 1/2')
    expect(await page.locator('.modbar').evaluate((bar) => bar.getBoundingClientRect().width)).toBe(320)
    await page.screenshot({ path: join(artifactsDir, 'play-mods.png'), animations: 'disabled' })
    await page.setViewportSize({ width: 600, height: 700 })
    expect(await page.locator('.modbar').evaluate((bar) => bar.getBoundingClientRect().width)).toBe(276)
    await context.close()
  })

  test('a server with a long list of long mod names keeps its card inside the list', async () => {
    const { context, page } = await openWithBridge({ width: 960, height: 680 }, `
      window.velmora = {
        call(method) {
          const answers = {
            GetServers: () => [{ label: 'Velmora Modded #1', category: 'Modded', host: '127.0.0.1',
              port: 2602, query: 27019, online: true, name: '', map: 'enoch', players: 8, max: 60,
              pingMs: 40, queue: 120, timeOfDay: '03:15', firstPersonOnly: true, battlEye: true,
              passworded: true }],
            GetServerRules: () => ({
              mods: Array.from({ length: 120 }, (_, i) =>
                ({ id: String(1000 + i), name: 'Мод_' + 'без_пробелов_'.repeat(12) + i })),
              dlc: ['Livonia', 'Frostline', 'DLC 0x4'],
              description: '',
            }),
            IsGameRunning: () => false,
          }
          const answer = answers[method]
          return Promise.resolve(answer ? answer() : null)
        },
      }
    `)
    await page.locator('.srv .mods-list').waitFor()
    const list = page.locator('.srv-list')
    const card = page.locator('.srv')
    expect(await card.evaluate((element) => element.scrollWidth <= element.clientWidth)).toBe(true)
    expect(await card.evaluate((element) => element.getBoundingClientRect().right)).toBeLessThanOrEqual(
      await list.evaluate((element) => element.getBoundingClientRect().right),
    )
    expect(await page.locator('.actionbar').isVisible()).toBe(true)
    await page.screenshot({ path: join(artifactsDir, 'play-long-mod-list.png'), animations: 'disabled' })
    await context.close()
  })

  test('hostile texts keep the toast, the badge and the nick field in shape at the smallest window', async () => {
    const { context, page } = await openWithBridge({ width: 960, height: 680 }, `
      window.velmora = {
        errors: ['Steam ' + 'не запущен '.repeat(60), 'C:/' + 'Очень-длинный-путь-'.repeat(20)],
        call(method) {
          const card = (label, port, badgeColor) => ({ label, category: 'NoMods', host: '127.0.0.1', port,
            query: port + 1, badge: 'Требует DLC', badgeColor, online: true, name: '', map: 'sakhal',
            players: 3, max: 60, pingMs: 44 })
          const answers = {
            GetServers: () => [
              card('Velmora Lite #3', 2502, '#a855f7'),
              card('Velmora Lite #4 ' + 'с очень длинным названием сервера, '.repeat(4), 2602, 'banana'),
            ],
            GetConfig: () => ({ nick: '', gamePath: '', params: '' }),
            GetSteamUser: () => ({ steamId: '', nick: '', avatar: '' }),
            IsGameRunning: () => false,
            LaunchGame: () => Promise.reject(this.errors.shift()),
          }
          const answer = answers[method]
          return Promise.resolve(answer ? answer() : null)
        },
      }
    `)
    await page.locator('.srv').nth(1).waitFor()

    const badges = page.locator('.badge')
    const style = (index: number, property: string) =>
      badges.nth(index).evaluate((badge, name) => getComputedStyle(badge).getPropertyValue(name), property)
    expect(await style(1, 'color')).toBe('rgb(168, 85, 247)')
    expect(await style(1, 'background-color')).toBe(await style(0, 'background-color'))
    expect(await style(1, 'border-top-color')).toBe(await style(0, 'border-top-color'))
    const height = (index: number) => badges.nth(index).evaluate((badge) => badge.getBoundingClientRect().height)
    expect(await height(1)).toBe(await height(0))

    const toast = page.locator('.toast')
    await page.locator('button.play').click()
    await toast.waitFor()
    expect(await toast.evaluate((element) => element.getBoundingClientRect().width)).toBe(560)
    await page.locator('button.play').click()
    await toast.filter({ hasText: 'Очень-длинный-путь' }).waitFor()
    expect(await toast.evaluate((element) => element.scrollWidth <= element.clientWidth)).toBe(true)
    expect(await toast.evaluate((element) => element.getBoundingClientRect().width)).toBeLessThanOrEqual(560)
    await page.screenshot({ path: join(artifactsDir, 'play-hostile.png'), animations: 'disabled' })

    await page.locator('.navitem', { hasText: 'Настройки' }).click()
    await page.locator('input.nick').fill('')
    await page.locator('input.nick').focus()
    await page.keyboard.insertText('Иван' + 'a'.repeat(30) + 'bcdef')
    expect(await page.locator('input.nick').inputValue()).toBe('a'.repeat(30) + 'bc')
    await context.close()
  })

  test('an earlier visit\'s list: cards at once, a silent server holds only its own card', async () => {
    const { context, page } = await openWithBridge({ width: 1120, height: 760 }, waitingBridge)

    const asked = page.locator('.srv', { hasText: 'Velmora Lite #2' })
    await asked.waitFor()
    expect(await page.locator('.earlier-visit').textContent()).toBe(
      'Сайт сообщества недоступен — список от 16.12, 18:40',
    )
    expect(await page.locator('.srv', { hasText: 'Velmora Lite #1' }).locator('.dot.on').count()).toBe(1)
    expect(await asked.locator('.srv-sub').textContent()).toBe('опрос… · 1 mods')
    const dot = asked.locator('.dot')
    expect(await dot.getAttribute('class')).toBe('dot wait')
    const colour = await dot.evaluate((element) => getComputedStyle(element).backgroundColor)
    expect(colour).toBe('rgb(107, 93, 85)')
    await page.screenshot({ path: join(artifactsDir, 'list-pending.png'), animations: 'disabled' })

    await page.evaluate(() => (window as unknown as { endRefresh: () => void }).endRefresh())
    await asked.locator('.dot.off').waitFor()
    expect(await asked.locator('.srv-sub').textContent()).toBe('— · оффлайн · 1 mods')

    await page.locator('.upd-btn').click()
    const progress = page.locator('.u-prog')
    await progress.filter({ hasText: 'из 48,0 МиБ' }).waitFor()
    expect(await progress.textContent()).toMatch(/^Загружено \d+,\d из 48,0 МиБ · \d+%$/)
    expect(await page.locator('.upd-btn').textContent()).toBe('Обновление…')
    expect(await page.locator('.u-bar').evaluate((bar) => bar.getBoundingClientRect().width)).toBe(140)
    await page.screenshot({ path: join(artifactsDir, 'update-progress.png'), animations: 'disabled' })
    await context.close()
  })
})
