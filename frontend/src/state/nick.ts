export const defaultNick = 'Survivor'
export const nickMaxLength = 32

const notAllowedInNick = /[^A-Za-z0-9 _\-[\].]/gu

// The game accepts only these characters in a player name; everything else is dropped, in
// place, without a replacement.
export function sanitizeNick(text: string | undefined | null): string {
  return (text ?? '').replace(notAllowedInNick, '')
}

// The Steam persona name becomes the game nick only while the player has not chosen one.
export function adoptSteamNick(settingsNick: string, steamNick: string): string {
  const candidate = sanitizeNick(steamNick).trim()
  if (candidate !== '' && (settingsNick === '' || settingsNick === defaultNick)) return candidate
  return settingsNick
}
