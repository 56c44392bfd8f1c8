import vue from '@vitejs/plugin-vue'
import { defineConfig } from 'vite'
import { buildSettingsModule } from './build-settings-path'

export default defineConfig({
  plugins: [vue()],
  resolve: {
    alias: { '@build-settings': buildSettingsModule() },
  },
  base: '/',
  build: {
    outDir: 'dist',
    assetsDir: 'assets',
    emptyOutDir: true,
    // The window serves only index.html, one script and one style sheet; nothing is inlined
    // as a data address and nothing is split into chunks.
    assetsInlineLimit: 0,
    cssCodeSplit: false,
    modulePreload: { polyfill: false },
    rollupOptions: { output: { inlineDynamicImports: true } },
  },
})
