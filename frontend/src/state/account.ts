export function displayName(accountNick: string, settingsNick: string): string {
  if (accountNick !== '') return accountNick
  if (settingsNick !== '') return settingsNick
  return '?'
}

export function avatarLetter(name: string): string {
  const first = Array.from(name.trim())[0]
  return first === undefined ? '?' : first.toUpperCase()
}
