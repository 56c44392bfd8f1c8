import { mkdirSync } from 'node:fs'
import { join } from 'node:path'
import type { Browser } from 'playwright-core'
import { afterAll, beforeAll, describe, expect, test } from 'vitest'
import { artifactsDir, launchChromium, serveDist } from './support'

// The page on a scripted bridge whose list refresh waits for a silent server, after a start with
// the community's site down, and whose update downloads.

let browser: Browser
let origin: string
let closeServer: () => Promise<void>

beforeAll(async () => {
  ;({ origin, close: closeServer } = await serveDist())
  browser = await launchChromium()
  mkdirSync(artifactsDir, { recursive: true })
})

afterAll(async () => {
  await browser?.close()
  await closeServer?.()
})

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

describe('a list from an earlier visit', () => {
  test('cards show at once, a silent server only holds its own, and the line says from when', async () => {
    const context = await browser.newContext({ viewport: { width: 1120, height: 760 } })
    await context.route('**/*', (route) =>
      route.request().url().startsWith(`${origin}/`) ? route.continue() : route.abort(),
    )
    await context.addInitScript(waitingBridge)
    const page = await context.newPage()
    await page.goto(`${origin}/`)

    const asked = page.locator('.srv', { hasText: 'Velmora Lite #2' })
    await asked.waitFor()
    expect(await page.locator('.earlier-visit').textContent()).toBe(
      'Сайт сообщества недоступен — список от 16.12, 18:40',
    )
    expect(await page.locator('.srv', { hasText: 'Velmora Lite #1' }).locator('.dot.on').count()).toBe(1)
    expect(await asked.locator('.srv-sub').textContent()).toBe('опрос… · 1 mods')
    const dot = asked.locator('.dot')
    expect(await dot.getAttribute('class')).toBe('dot wait')
    expect(await dot.evaluate((element) => getComputedStyle(element).backgroundColor)).toBe('rgb(107, 93, 85)')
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
