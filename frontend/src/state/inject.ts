import { inject, type InjectionKey } from 'vue'
import type { Page } from './page'

export const pageKey: InjectionKey<Page> = Symbol('page')

export function usePage(): Page {
  const page = inject(pageKey)
  if (page === undefined) throw new Error('A view was mounted outside the root view')
  return page
}
