import { defineConfig, mergeConfig } from 'vitest/config'
import viteConfig from './vite.config'

// The browser tests drive the built page in Debian's Chromium; they share one browser, so
// their files run one after another.
export default mergeConfig(
  viteConfig,
  defineConfig({
    test: {
      include: ['e2e/**/*.e2e.ts'],
      environment: 'node',
      fileParallelism: false,
      testTimeout: 30_000,
      hookTimeout: 30_000,
    },
  }),
)
