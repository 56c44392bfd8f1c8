import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { afterEach, beforeEach, vi } from 'vitest'
import RootView from '../src/RootView.vue'
import { installBridge, removeBridge, type Handler } from './fakeBridge'

// The whole page, mounted into the document on a fake bridge whose handlers `defaults` gives
// and each test may override, with fake timers; taken down after each test.
export function useRootView(defaults: Record<string, Handler>) {
  let wrapper: VueWrapper | undefined

  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'setInterval', 'clearInterval', 'Date'] })
  })

  afterEach(() => {
    wrapper?.unmount()
    wrapper = undefined
    removeBridge()
    vi.useRealTimers()
  })

  return async function mountRoot(handlers: Record<string, Handler> = {}) {
    const bridge = installBridge({ ...defaults, ...handlers })
    wrapper = mount(RootView, { attachTo: document.body })
    await flushPromises()
    return { root: wrapper, bridge }
  }
}
