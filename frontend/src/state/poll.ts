// A repeating poll that keeps its pace while the window is minimised.
//
// A hidden page's engine throttles timers that are set from timers: a chain of them (what
// setInterval is after a few rounds) may wake at most once a minute in Chromium after five
// minutes hidden, and WebKit stretches them too. A timer set while a bridge reply is handled is
// no such chain, since a reply arrives as a message, not as a timer. So each round is armed
// from the end of the previous one, at the next slot of a fixed cadence: the rounds never
// overlap, and one that ends late is followed at the following slot, never by a burst.
export function pollEvery(period: number, round: () => Promise<unknown>): () => void {
  let stopped = false
  let timer: ReturnType<typeof setTimeout> | undefined
  let due = performance.now()

  const arm = () => {
    if (stopped) return
    const now = performance.now()
    due += period
    if (due <= now) due += period * (Math.floor((now - due) / period) + 1)
    timer = setTimeout(run, due - now)
  }
  const run = () => {
    timer = undefined
    round().then(arm, arm)
  }

  arm()
  return () => {
    stopped = true
    clearTimeout(timer)
  }
}
