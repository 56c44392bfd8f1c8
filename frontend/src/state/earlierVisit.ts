const twoDigits = (value: number) => String(value).padStart(2, '0')

// The quiet line under the list when the community's site could not be had and the list is
// the one kept from an earlier visit; '' when it is not. `at` is in seconds since the Unix
// epoch and is shown in the player's local time, with the year only when it is not this one.
export function earlierVisitLine(at: number, now: Date = new Date()): string {
  if (at <= 0) return ''
  const when = new Date(at * 1000)
  const year = when.getFullYear() === now.getFullYear() ? '' : `.${when.getFullYear()}`
  const date = `${twoDigits(when.getDate())}.${twoDigits(when.getMonth() + 1)}${year}`
  const time = `${twoDigits(when.getHours())}:${twoDigits(when.getMinutes())}`
  return `Сайт сообщества недоступен — список от ${date}, ${time}`
}
