// What a hidden page's timers do in Chromium, the engine of WebView2: the page's own poll
// (frontend/src/state/poll.ts, whose rounds end with a reply that arrives as a message, as a
// bridge reply does) against a plain setInterval, both every 3 s, in a tab hidden behind
// another. Chromium's intensive throttling starts after 5 minutes hidden; the run shortens that
// to 10 s, then counts each timer's rounds over the next minute (20 are due).
//
// Usage, from the repository root, with the page's npm packages installed:
//   node --experimental-websocket bench/idle/hidden_timers.mjs [SECONDS]   (Node 22: no flag)
import { spawn } from 'node:child_process'
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs'
import { createRequire } from 'node:module'
import { tmpdir } from 'node:os'
import { dirname, join } from 'node:path'
import { fileURLToPath } from 'node:url'

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..')
const esbuild = createRequire(join(root, 'frontend', 'package.json'))('esbuild')
const seconds = Number(process.argv[2] ?? 60)
const grace = 10
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms))

const poll = await esbuild.build({
  entryPoints: [join(root, 'frontend', 'src', 'state', 'poll.ts')],
  bundle: true,
  format: 'iife',
  globalName: 'poll',
  write: false,
})
const page = `<!doctype html><script>${poll.outputFiles[0].text}
window.counts = { setInterval: 0, pollEvery: 0 };
setInterval(() => counts.setInterval++, 3000);
// A bridge stand-in: the reply is a message, never a timer.
const bridge = new MessageChannel();
let answer = () => {};
bridge.port1.onmessage = () => answer();
poll.pollEvery(3000, () => new Promise((resolve) => {
  counts.pollEvery++;
  answer = resolve;
  bridge.port2.postMessage(0);
}));
</script>`

const profile = mkdtempSync(join(tmpdir(), 'velmora-hidden-timers-'))
const browser = spawn(
  '/usr/bin/chromium',
  [
    '--headless=new',
    '--remote-debugging-port=0',
    `--user-data-dir=${profile}`,
    '--no-first-run',
    '--no-default-browser-check',
    `--enable-features=IntensiveWakeUpThrottling:grace_period_seconds/${grace}`,
    ...(process.getuid?.() === 0 ? ['--no-sandbox'] : []),
    'about:blank',
  ],
  { stdio: 'ignore' },
)
try {
  const portFile = join(profile, 'DevToolsActivePort')
  for (let i = 0; i < 300 && !existsSync(portFile); i += 1) await sleep(100)
  const [port, path] = readFileSync(portFile, 'utf8').trim().split('\n')
  const socket = new WebSocket(`ws://127.0.0.1:${port}${path}`)
  await new Promise((resolve) => socket.addEventListener('open', resolve))
  let lastId = 0
  const waiting = new Map()
  socket.addEventListener('message', (event) => {
    const message = JSON.parse(event.data)
    waiting.get(message.id)?.(message.result)
    waiting.delete(message.id)
  })
  const send = (method, params = {}, sessionId) =>
    new Promise((resolve) => {
      lastId += 1
      waiting.set(lastId, resolve)
      socket.send(JSON.stringify({ id: lastId, method, params, sessionId }))
    })

  const { targetId } = await send('Target.createTarget', {
    url: 'data:text/html,' + encodeURIComponent(page),
  })
  const { sessionId } = await send('Target.attachToTarget', { targetId, flatten: true })
  const evaluate = async (expression) =>
    (await send('Runtime.evaluate', { expression, returnByValue: true }, sessionId)).result.value
  await sleep(1000)
  // Another tab in front hides the page, as minimising hides the launcher's view.
  await send('Target.createTarget', { url: 'about:blank', newWindow: false })
  await sleep(1000)
  const visibility = await evaluate('document.visibilityState')
  await sleep((grace + 5) * 1000)
  await evaluate('for (const timer in counts) counts[timer] = 0')
  await sleep(seconds * 1000)
  const counts = await evaluate('counts')
  console.log(`page ${visibility}, intensive throttling after ${grace} s hidden; rounds in the next ${seconds} s (${Math.floor(seconds / 3)} due):`)
  for (const [timer, rounds] of Object.entries(counts)) console.log(`  ${timer.padEnd(12)} ${rounds}`)
  socket.close()
} finally {
  browser.kill()
  await sleep(500)
  rmSync(profile, { recursive: true, force: true })
}
