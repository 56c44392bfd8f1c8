// The module that CMake generates from the build settings (see vite.config.ts for where the
// build finds it).
declare module '@build-settings' {
  export const launcherVersion: string
  export const fallbackServerHost: string
  export const discordInviteURL: string
  export const telegramURL: string
}
