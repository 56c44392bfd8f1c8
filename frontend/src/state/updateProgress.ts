import type { UpdateProgress } from '../records'

const mebibyte = 1024 * 1024

// Mebibytes with one decimal and the Russian decimal comma.
function mebibytes(bytes: number): string {
  return (bytes / mebibyte).toFixed(1).replace('.', ',')
}

// How much of the new version has arrived, as the update bar says it.
export function updateProgressText(progress: UpdateProgress): string {
  if (progress.total <= 0) return `Загружено ${mebibytes(progress.received)} МиБ`
  const percent = updateProgressPercent(progress)
  return `Загружено ${mebibytes(progress.received)} из ${mebibytes(progress.total)} МиБ · ${percent}%`
}

// The share that has arrived, 0 to 100, or null while the size is not known.
export function updateProgressPercent(progress: UpdateProgress): number | null {
  if (progress.total <= 0) return null
  return Math.min(100, Math.floor((progress.received * 100) / progress.total))
}
