import type { WorkshopItem } from '../records'

const units = ['Б', 'КБ', 'МБ', 'ГБ', 'ТБ']

// "512 Б", "1,5 МБ", "2,1 ГБ": binary steps, one decimal from kilobytes on, a Russian comma.
export function formatSize(bytes: number): string {
  let value = Math.max(0, bytes)
  let unit = 0
  while (value >= 1024 && unit < units.length - 1) {
    value /= 1024
    unit += 1
  }
  const shown = unit === 0 ? String(value) : value.toFixed(1).replace('.', ',')
  return `${shown} ${units[unit]}`
}

// "05.01.2026" in the player's own time zone; "—" for never.
export function formatDay(unixSeconds: number): string {
  if (unixSeconds <= 0) return '—'
  const day = new Date(unixSeconds * 1000)
  const two = (n: number) => String(n).padStart(2, '0')
  return `${two(day.getDate())}.${two(day.getMonth() + 1)}.${day.getFullYear()}`
}

export function isUnused(item: WorkshopItem): boolean {
  return (item.usedBy ?? []).length === 0
}
