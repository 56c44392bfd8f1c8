import { vi } from 'vitest'

export type Handler = (...args: unknown[]) => unknown

// Stands in for the launcher window's bridge. A handler's return value resolves the call;
// a thrown string rejects it with that string, the way the window reports a failed method.
// Methods without a handler resolve with null.
export function installBridge(handlers: Record<string, Handler> = {}) {
  const call = vi.fn((method: string, args: unknown[]) => {
    const handler = handlers[method]
    if (handler === undefined) return Promise.resolve(null)
    try {
      return Promise.resolve(handler(...args))
    } catch (reason) {
      return Promise.reject(reason)
    }
  })
  window.velmora = { call }
  const calls = (method: string) =>
    call.mock.calls.filter(([name]) => name === method).map(([, args]) => args)
  return { call, handlers, calls }
}

export function removeBridge() {
  delete window.velmora
}

// Lets every settled promise run its continuations, without moving fake time on.
export async function settle() {
  for (let round = 0; round < 10; round += 1) await Promise.resolve()
}
