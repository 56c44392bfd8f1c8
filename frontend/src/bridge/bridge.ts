// The launcher window injects `window.velmora` before the page's own script runs. Anywhere
// else (a plain browser, the tests) it is missing and the page runs on sample data.

export interface VelmoraBridge {
  call(method: string, args: unknown[]): Promise<unknown>
}

declare global {
  interface Window {
    velmora?: VelmoraBridge
  }
}

// Looked up at every call rather than once at start, so a bridge that appears after the
// script has loaded is still used.
export function currentBridge(): VelmoraBridge | undefined {
  return window.velmora
}

// The window rejects a failed call with the error's text as a plain string; anything else
// (an exception inside the bridge itself) is turned into text here.
export function errorText(reason: unknown): string {
  if (typeof reason === 'string') return reason
  if (reason instanceof Error) return reason.message
  return String(reason)
}
