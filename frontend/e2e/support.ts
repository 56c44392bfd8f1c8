import { createReadStream, existsSync, readFileSync, statSync } from 'node:fs'
import { createServer, type Server } from 'node:http'
import type { AddressInfo } from 'node:net'
import { extname, join, normalize, sep } from 'node:path'
import { fileURLToPath } from 'node:url'
import { chromium, type Browser, type BrowserContext, type Page } from 'playwright-core'

const frontendDir = fileURLToPath(new URL('..', import.meta.url))
export const distDir = join(frontendDir, 'dist')
export const artifactsDir = join(frontendDir, 'test-results')

// The launcher window's initial size.
export const windowSize = { width: 1120, height: 760 }

// The Content-Security-Policy both launcher windows serve the page with, read from the one
// place it is written, so the browser tests run the page under the same rules.
export const contentSecurityPolicy = (() => {
  const header = readFileSync(join(frontendDir, '..', 'src', 'shell', 'page_files.hpp'), 'utf8')
  const literals = /contentSecurityPolicy =\s*((?:"[^"]*"\s*)+);/.exec(header)?.[1]
  if (literals === undefined) throw new Error('src/shell/page_files.hpp names no contentSecurityPolicy')
  return Array.from(literals.matchAll(/"([^"]*)"/g), (literal) => literal[1]).join('')
})()

const contentTypes: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
}

// Serves the built page on loopback, the way the window serves it from its web root, with its
// Content-Security-Policy.
export async function serveDist(): Promise<{ origin: string; close: () => Promise<void> }> {
  if (!existsSync(join(distDir, 'index.html'))) {
    throw new Error(`${distDir} holds no built page: run "npm run build" first`)
  }
  const server: Server = createServer((request, response) => {
    const path = new URL(request.url ?? '/', 'http://127.0.0.1').pathname
    const relative = normalize(path === '/' ? 'index.html' : decodeURIComponent(path.slice(1)))
    const file = join(distDir, relative)
    if (!file.startsWith(distDir + sep) || !statSync(file, { throwIfNoEntry: false })?.isFile()) {
      response.writeHead(404).end()
      return
    }
    response.writeHead(200, {
      'content-type': contentTypes[extname(file)] ?? 'application/octet-stream',
      'content-security-policy': contentSecurityPolicy,
    })
    createReadStream(file).pipe(response)
  })
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve))
  const { port } = server.address() as AddressInfo
  return {
    origin: `http://127.0.0.1:${port}`,
    close: () => new Promise((resolve) => server.close(() => resolve())),
  }
}

// Debian's Chromium, never a downloaded browser, with no background traffic of its own.
// Playwright gives every launch a fresh, throwaway --user-data-dir.
export async function launchChromium(): Promise<Browser> {
  return chromium.launch({
    executablePath: process.env.VELMORA_CHROMIUM ?? '/usr/bin/chromium',
    headless: true,
    args: [
      '--headless',
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  })
}

// Every request that is not for the page itself is answered locally or refused, so nothing
// the page does reaches beyond loopback. `localPages` maps an exact address to a stand-in.
export async function openPage(
  browser: Browser,
  origin: string,
  localPages: Record<string, string> = {},
  options: { fakeClock?: boolean } = {},
): Promise<{ context: BrowserContext; page: Page; console: string[] }> {
  const context = await browser.newContext({ viewport: windowSize })
  // With a fake clock the page's timers run only when a test moves the time on.
  if (options.fakeClock === true) {
    const start = Date.parse('2026-09-01T18:00:00Z')
    await context.clock.install({ time: start })
    await context.clock.pauseAt(start + 1000)
  }
  await context.route('**/*', async (route) => {
    const url = route.request().url()
    const standIn = localPages[url]
    if (standIn !== undefined) {
      await route.fulfill({ status: 200, contentType: 'text/html; charset=utf-8', body: standIn })
    } else if (url.startsWith(`${origin}/`)) {
      await route.continue()
    } else {
      await route.abort()
    }
  })
  const page = await context.newPage()
  const console: string[] = []
  page.on('console', (message) => console.push(message.text()))
  // A script or style the policy refuses would leave the page half working.
  await page.addInitScript(() => {
    document.addEventListener('securitypolicyviolation', (event) => {
      globalThis.console.error(`policy refused ${event.violatedDirective}: ${event.blockedURI}`)
    })
  })
  await page.goto(`${origin}/`)
  return { context, page, console }
}
