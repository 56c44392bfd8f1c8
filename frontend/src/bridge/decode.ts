import { recordShapes } from '../records'

// Checks what the back end sent against the shape the generated records module gives it, once,
// where it arrives: past this point the page trusts the types. Within a record the rules are
// the back end's own reading rules: a key that is missing or null leaves the field at its empty
// value, unknown keys are dropped, and a value of the wrong type fails the whole result.

export class DecodeError extends Error {}

type RecordName = keyof typeof recordShapes

const isRecordName = (name: string): name is RecordName => Object.hasOwn(recordShapes, name)

function fail(path: string, expected: string): never {
  throw new DecodeError(`неверный ответ лаунчера: ${path} — ожидалось ${expected}`)
}

function decodeRecord(name: RecordName, value: unknown, path: string): Record<string, unknown> {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) fail(path, 'объект')
  const source = value as Record<string, unknown>
  const record: Record<string, unknown> = {}
  for (const [key, shape] of Object.entries(recordShapes[name]) as [string, string][]) {
    const field = source[key]
    const fieldPath = `${path}.${key}`
    if (field === undefined || field === null) {
      if (shape.endsWith('?')) continue
      record[key] = shape.endsWith('|null') ? null : emptyValue(shape, fieldPath)
      continue
    }
    record[key] = decodeValue(shape.replace(/\?$|\|null$/, ''), field, fieldPath)
  }
  return record
}

function emptyValue(shape: string, path: string): unknown {
  if (shape === 'string') return ''
  if (shape === 'integer') return 0
  if (shape === 'boolean') return false
  if (shape.endsWith('[]')) return []
  return fail(path, shape)
}

function decodeValue(shape: string, value: unknown, path: string): unknown {
  switch (shape) {
    case 'string':
      return typeof value === 'string' ? value : fail(path, 'строка')
    case 'integer':
      return Number.isInteger(value) ? value : fail(path, 'целое число')
    case 'boolean':
      return typeof value === 'boolean' ? value : fail(path, 'true или false')
  }
  if (shape.endsWith('[]')) {
    if (!Array.isArray(value)) return fail(path, 'массив')
    const element = shape.slice(0, -2)
    return value.map((item, index) => decodeValue(element, item, `${path}[${index}]`))
  }
  if (isRecordName(shape)) return decodeRecord(shape, value, path)
  throw new DecodeError(`неизвестная форма значения ${shape}`)
}

// `shape` is a method's result shape: "void" takes whatever comes, "X|null" also takes null.
export function decodeResult(shape: string, value: unknown, method: string): unknown {
  if (shape === 'void') return undefined
  if (value === null && shape.endsWith('|null')) return null
  return decodeValue(shape.replace(/\|null$/, ''), value, method)
}
