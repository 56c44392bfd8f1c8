import type { ViewId } from './page'

// The side bar's navigation items, in the order it shows them; switching views in turn (the
// controller's shoulder buttons) follows the same order.
export const navItems: ReadonlyArray<{ id: ViewId; label: string; icon: string }> = [
  { id: 'play', label: 'Играть', icon: 'play' },
  { id: 'news', label: 'Новости', icon: 'news' },
  { id: 'settings', label: 'Настройки', icon: 'settings' },
]
