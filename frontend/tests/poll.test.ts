import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest'
import { pollEvery } from '../src/state/poll'

function deferred() {
  let resolve!: () => void
  let reject!: (reason: unknown) => void
  const promise = new Promise<void>((ok, fail) => {
    resolve = ok
    reject = fail
  })
  return { promise, resolve, reject }
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'performance', 'Date'] })
})

afterEach(() => {
  vi.useRealTimers()
})

describe('pollEvery', () => {
  test('runs a round at every slot of the period until stopped', async () => {
    const round = vi.fn(() => Promise.resolve())
    const stop = pollEvery(3_000, round)
    await vi.advanceTimersByTimeAsync(2_999)
    expect(round).toHaveBeenCalledTimes(0)
    await vi.advanceTimersByTimeAsync(1)
    expect(round).toHaveBeenCalledTimes(1)
    await vi.advanceTimersByTimeAsync(57_000)
    expect(round).toHaveBeenCalledTimes(20)
    stop()
    await vi.advanceTimersByTimeAsync(60_000)
    expect(round).toHaveBeenCalledTimes(20)
  })

  test('arms the next round only once the last one has settled, so no timer chains to a timer', async () => {
    const pending = [deferred(), deferred()]
    let calls = 0
    const round = vi.fn(() => pending[calls++]!.promise)
    const stop = pollEvery(3_000, round)
    await vi.advanceTimersByTimeAsync(3_000)
    expect(round).toHaveBeenCalledTimes(1)
    // While a round waits for its reply no timer is pending: the next is set from the reply.
    expect(vi.getTimerCount()).toBe(0)
    await vi.advanceTimersByTimeAsync(10_000)
    expect(round).toHaveBeenCalledTimes(1)
    // Settled 10 s late, at 13 s: the next round keeps the cadence, at 15 s, not at once.
    pending[0]!.reject('no answer')
    await vi.advanceTimersByTimeAsync(1_999)
    expect(round).toHaveBeenCalledTimes(1)
    await vi.advanceTimersByTimeAsync(1)
    expect(round).toHaveBeenCalledTimes(2)
    // A round that settles after the poll was stopped arms nothing.
    stop()
    pending[1]!.resolve()
    await vi.advanceTimersByTimeAsync(30_000)
    expect(round).toHaveBeenCalledTimes(2)
    expect(vi.getTimerCount()).toBe(0)
  })
})
