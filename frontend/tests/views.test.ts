import { flushPromises, mount, type VueWrapper } from '@vue/test-utils'
import { describe, expect, test, vi } from 'vitest'
import Icon from '../src/components/Icon'
import { type Handler } from './fakeBridge'
import { server } from './fixtures'
import { useRootView } from './rootView'

const mountRoot = useRootView({ GetServers: () => [server(2302)] })

const text = (root: VueWrapper, selector: string) => root.get(selector).text()

describe('frame', () => {
  test('the chip shows the avatar picture when there is one and opens the settings', async () => {
    const { root } = await mountRoot({
      GetSteamUser: () => ({ steamId: '1', nick: 'Wolf', avatar: 'data:image/png;base64,AA==' }),
    })
    expect(root.get('.account').attributes('title')).toBe('Профиль')
    expect(root.get('.av img').attributes()).toMatchObject({ src: 'data:image/png;base64,AA==', alt: '' })
    expect(text(root, '.nm')).toBe('Wolf')
    await root.get('.account').trigger('click')
    expect(text(root, '.hero h1')).toBe('Настройки')
  })

  test('navigation switches views, marks the active item and keeps unsaved edits', async () => {
    const { root } = await mountRoot()
    const nav = root.findAll('.navitem')
    expect(nav.map((item) => item.text())).toEqual(['Играть', 'Новости', 'Настройки'])
    expect(root.get('.navitem.active').text()).toBe('Играть')
    await nav[2]!.trigger('click')
    await root.get('input.params').setValue('-nosplash')
    await nav[1]!.trigger('click')
    expect(text(root, '.hero h1')).toBe('Новости')
    expect(root.get('.navitem.active').text()).toBe('Новости')
    await nav[2]!.trigger('click')
    expect((root.get('input.params').element as HTMLInputElement).value).toBe('-nosplash')
  })

  test('the window buttons call the window methods; the community buttons open the links', async () => {
    const { root, bridge } = await mountRoot()
    const buttons = root.findAll('.winbtns .wbtn')
    expect(buttons.map((b) => b.attributes('title'))).toEqual(['Свернуть', 'Развернуть', 'Закрыть'])
    expect(buttons[2]!.classes()).toContain('close')
    for (const button of buttons) await button.trigger('click')
    const cbtns = root.findAll('.cbtn')
    expect(cbtns.map((b) => b.text())).toEqual(['Discord', 'Telegram'])
    for (const button of cbtns) await button.trigger('click')
    const methods = bridge.call.mock.calls.map(([method]) => method)
    expect(methods.filter((m) => m.startsWith('Win'))).toEqual(['WinMinimise', 'WinMaximise', 'WinClose'])
    expect(bridge.calls('OpenURL').map(([link]) => link)).toEqual([
      expect.stringMatching(/^https:\/\//),
      expect.stringMatching(/^https:\/\//),
    ])
  })

  test('the update bar offers the newer version and stays disabled while updating', async () => {
    const { root } = await mountRoot({
      GetInfo: () => ({ currentVersion: '1.4.0', latestVersion: '1.5.0', updateAvailable: true, news: null }),
      PerformUpdate: () => new Promise(() => undefined),
    })
    expect(text(root, '.u-txt')).toBe('Доступно обновление лаунчера — версия 1.5.0')
    const button = root.get('.upd-btn')
    expect(button.text()).toBe('Обновить сейчас')
    await button.trigger('click')
    expect(button.text()).toBe('Обновление…')
    expect(button.attributes('disabled')).toBeDefined()
    expect(root.find('.u-prog').exists()).toBe(false)
  })

  test('the update bar shows how much of the new version has arrived', async () => {
    const mib = 1024 * 1024
    let answer = { active: true, received: 3 * mib, total: 12 * mib }
    const { root } = await mountRoot({
      GetInfo: () => ({ currentVersion: '1.4.0', latestVersion: '1.5.0', updateAvailable: true, news: null }),
      PerformUpdate: () => new Promise(() => undefined),
      GetUpdateProgress: () => answer,
    })
    await root.get('.upd-btn').trigger('click')
    await vi.advanceTimersByTimeAsync(400)
    expect(text(root, '.u-prog')).toBe('Загружено 3,0 из 12,0 МиБ · 25%')
    expect(root.get('.u-bar > div').attributes('style')).toBe('width: 25%;')
    answer = { active: true, received: 5 * mib, total: 0 }
    await vi.advanceTimersByTimeAsync(400)
    expect(text(root, '.u-prog')).toBe('Загружено 5,0 МиБ')
    expect(root.find('.u-bar').exists()).toBe(false)
  })
})

describe('list from an earlier visit and pending servers', () => {
  test('a card still asked shows no state; the quiet line says from when the list is', async () => {
    vi.setSystemTime(new Date(2026, 11, 20, 9, 0))
    const fetchedAt = new Date(2026, 11, 16, 18, 40).getTime() / 1000
    const { root } = await mountRoot({
      GetServers: () => new Promise(() => undefined),
      GetListProgress: () => ({
        active: true,
        servers: [
          server(1),
          server(2, { online: false, pending: true, map: '', mods: [{ id: '1', name: 'CF' }] }),
        ],
        earlierVisitAt: fetchedAt,
      }),
      GetInfo: () => ({ currentVersion: '1.4.0', latestVersion: '1.4.0', earlierVisitAt: fetchedAt }),
    })
    await vi.advanceTimersByTimeAsync(0)
    const cards = root.findAll('.srv')
    expect(cards).toHaveLength(2)
    const asked = cards[1]!
    expect(asked.get('.srv-sub').text()).toBe('опрос… · 1 mods')
    expect(asked.get('.players').text()).toBe('—')
    expect(asked.get('.ping').text()).toBe('—')
    expect(asked.get('.dot').classes()).toEqual(['dot', 'wait'])
    expect(cards[0]!.get('.dot').classes()).toContain('on')
    expect(text(root, '.earlier-visit')).toBe('Сайт сообщества недоступен — список от 16.12, 18:40')
  })

  test('no line while the list is the site\'s own', async () => {
    const { root } = await mountRoot()
    expect(root.find('.earlier-visit').exists()).toBe(false)
  })
})

describe('play view', () => {
  test('cards: groups with counts, badge colour, offline figures, mods count', async () => {
    const { root } = await mountRoot({
      GetServers: () => [
        server(1, { category: 'X', badge: 'DLC', badgeColor: '' }),
        server(2, { category: '', online: false, map: 'enoch' }),
        server(3, { category: 'X', badge: 'PvP', badgeColor: '#22c55e', mods: [{ id: '1', name: 'CF' }] }),
      ],
    })
    expect(root.findAll('.cat-h').map((h) => [h.get('h3').text(), h.get('.count').text()])).toEqual([
      ['X', '2 серв.'],
      ['Другие', '1 серв.'],
    ])
    const cards = root.findAll('.srv')
    expect(cards[0]!.classes()).toContain('sel')
    expect(cards[0]!.get('.badge').attributes('style')).toContain('--bc: #a855f7')
    expect(cards[1]!.get('.badge').attributes('style')).toContain('--bc: #22c55e')
    expect(cards[1]!.get('.srv-sub').text()).toBe('Chernarus · в сети · 1 mods')
    const offline = cards[2]!
    expect(offline.get('.srv-sub').text()).toBe('Livonia · оффлайн')
    expect(offline.get('.players').text()).toBe('—')
    expect(offline.get('.players').classes()).toContain('off')
    expect(offline.get('.ping').text()).toBe('—')
    expect(offline.get('.dot').classes()).toContain('off')
    expect(cards[0]!.get('.players').text()).toBe('12/60')
    expect(cards[0]!.get('.ping').text()).toBe('30 ms')
    await offline.trigger('click')
    expect(root.get('.srv.sel').text()).toContain('S2')
    expect(text(root, '.sel-name strong')).toBe('S2')
  })

  test('cards: time of day with its day or night mark, first person, queue, lock', async () => {
    const { root } = await mountRoot({
      GetServers: () => [
        server(1, { timeOfDay: '22:40', queue: 3, firstPersonOnly: true, passworded: true }),
        server(2, { timeOfDay: '06:00' }),
        server(3, { timeOfDay: '05:59', online: false, queue: 4, firstPersonOnly: true }),
        server(4),
      ],
    })
    const cards = root.findAll('.srv')
    const night = cards[0]!
    expect(night.get('.tag.time').text()).toBe('22:40')
    expect(night.get('.tag.time').classes()).toContain('night')
    expect(night.get('.tag.time').attributes('title')).toBe('Ночь на сервере')
    expect(night.get('.tag.fpp').text()).toBe('1-е лицо')
    expect(night.get('.tag.queue').text()).toBe('Очередь: 3')
    expect(night.find('.srv-name .lock').exists()).toBe(true)
    expect(night.get('.srv-sub').text()).toBe('Chernarus · в сети')
    const day = cards[1]!
    expect(day.get('.tag.time').classes()).toContain('day')
    expect(day.find('.tag.fpp').exists()).toBe(false)
    expect(day.find('.tag.queue').exists()).toBe(false)
    expect(day.find('.lock').exists()).toBe(false)
    // What an offline server said last is not shown as if it still held.
    expect(cards[2]!.find('.srv-tags').exists()).toBe(false)
    expect(cards[3]!.find('.srv-tags').exists()).toBe(false)
  })

  test('the selected card lists its server\'s own mods, and names a DLC that has no badge', async () => {
    const rules: Record<number, unknown> = {
      2: {
        mods: [
          { id: '1559212036', name: 'CF' },
          { id: '', name: 'Pack' },
          { id: '7', name: '' },
        ],
        dlc: ['Livonia', 'Frostline'],
        description: '',
      },
      4: { mods: [], dlc: [], description: '' },
      6: { mods: [], dlc: ['Frostline'], description: '' },
    }
    const shownWhole = vi.spyOn(HTMLElement.prototype, 'scrollIntoView').mockImplementation(() => undefined)
    const { root, bridge } = await mountRoot({
      GetServers: () => [
        server(1, { mods: [{ id: '1559212036', name: 'CF' }] }),
        server(3),
        server(5, { badge: 'Требует DLC' }),
        server(9),
        server(7, { online: false }),
      ],
      GetServerRules: (_host, query) => {
        const answer = rules[query as number]
        if (answer === undefined) throw 'сервер не сообщил список модов'
        return answer
      },
    })
    const cards = () => root.findAll('.srv')
    expect(bridge.calls('GetServerRules')).toEqual([['10.0.0.1', 2]])
    const first = cards()[0]!
    expect(first.get('.srv-mods .mods-h').text()).toBe('Моды сервера · 3')
    expect(first.get('.mods-list').text()).toBe('CF · Pack · 7')
    expect(first.get('.mod.priv').attributes('title')).toBe('Не из мастерской Steam')
    expect(first.get('.tag.dlc').text()).toBe('Нужно DLC: Livonia, Frostline')
    // The manifest's count stays on the line below the name.
    expect(first.get('.srv-sub').text()).toBe('Chernarus · в сети · 1 mods')

    await cards()[1]!.trigger('click')
    await flushPromises()
    expect(bridge.calls('GetServerRules')).toEqual([
      ['10.0.0.1', 2],
      ['10.0.0.1', 4],
    ])
    expect(cards()[0]!.find('.srv-mods').exists()).toBe(false)
    expect(cards()[0]!.get('.tag.dlc').text()).toBe('Нужно DLC: Livonia, Frostline')
    expect(cards()[1]!.get('.srv-mods').text()).toBe('Сервер без модов')
    // Grown by its list, the chosen card is brought into view whole.
    expect(shownWhole.mock.contexts.at(-1)).toBe(cards()[1]!.element)
    expect(shownWhole).toHaveBeenLastCalledWith({ block: 'nearest' })
    expect(cards()[1]!.find('.mods-list').exists()).toBe(false)

    // The badge already says it.
    await cards()[2]!.trigger('click')
    await flushPromises()
    expect(cards()[2]!.find('.tag.dlc').exists()).toBe(false)
    expect(cards()[2]!.get('.srv-mods').text()).toBe('Сервер без модов')
    // A server that failed to answer shows no list; an offline one is not asked.
    await cards()[3]!.trigger('click')
    await flushPromises()
    expect(cards()[3]!.find('.srv-mods').exists()).toBe(false)
    await cards()[4]!.trigger('click')
    await flushPromises()
    expect(bridge.calls('GetServerRules')).toHaveLength(4)
    expect(cards()[4]!.find('.srv-mods').exists()).toBe(false)
    shownWhole.mockRestore()
  })

  test('an empty list shows the notice and a disabled play button', async () => {
    const { root } = await mountRoot({ GetServers: () => [] })
    expect(text(root, '.empty')).toBe('Не удалось получить список серверов')
    expect(text(root, '.sel-name strong')).toBe('—')
    expect(root.get('button.play').attributes('disabled')).toBeDefined()
  })

  test('while mods load the action bar shows the progress, then the stop button', async () => {
    let answer: unknown = { active: false }
    let finish: () => void = () => undefined
    const { root } = await mountRoot({
      GetServers: () => [
        server(1, {
          mods: [
            { id: '1', name: 'CF' },
            { id: '2', name: 'Trader' },
          ],
        }),
      ],
      GetModProgress: () => answer,
      LaunchGame: () => new Promise<void>((resolve) => (finish = resolve)),
    })
    await root.get('button.play').trigger('click')
    expect(text(root, '.lbl')).toBe('Загрузка модов · …')
    expect(root.get('button.play').text()).toBe('Загрузка…')
    expect(root.get('button.play').attributes('disabled')).toBeDefined()
    expect(root.get('.modbar > div').attributes('style')).toContain('width: 0%')
    expect(root.find('.modcur').exists()).toBe(false)
    answer = { active: true, done: 1, total: 2, current: 'Trader', pct: 37 }
    await vi.advanceTimersByTimeAsync(400)
    expect(text(root, '.lbl')).toBe('Загрузка модов · 1/2')
    expect(root.get('.modbar > div').attributes('style')).toContain('width: 37%')
    expect(text(root, '.modcur')).toBe('Trader · 37%')
    finish()
    await flushPromises()
    expect(root.find('.modbar').exists()).toBe(false)
    expect(root.get('button.stop').text()).toBe('Закрыть игру')
  })

  test('while mods load a cancel button ends the launch and goes with the bar', async () => {
    let fail: (reason: string) => void = () => undefined
    const { root, bridge } = await mountRoot({
      GetServers: () => [server(1, { mods: [{ id: '1', name: 'CF' }] })],
      LaunchGame: () => new Promise<void>((_, reject) => (fail = reject)),
      CancelLaunch: () => {
        fail('Загрузка модов отменена')
        return null
      },
    })
    expect(root.find('button.cancel').exists()).toBe(false)
    await root.get('button.play').trigger('click')
    expect(root.get('button.cancel').text()).toBe('Отменить')
    await root.get('button.cancel').trigger('click')
    await flushPromises()
    expect(bridge.calls('CancelLaunch')).toHaveLength(1)
    expect(root.find('button.cancel').exists()).toBe(false)
    expect(root.find('.modbar').exists()).toBe(false)
    expect(root.get('button.play').text()).toBe('Играть')
    expect(root.find('.toast').exists()).toBe(false)
  })

  test('a failed launch floats the toast', async () => {
    const { root } = await mountRoot({
      LaunchGame: () => {
        throw 'Steam не запущен'
      },
    })
    await root.get('button.play').trigger('click')
    await flushPromises()
    expect(text(root, '.toast')).toBe('Ошибка: Steam не запущен')
    await vi.advanceTimersByTimeAsync(8_000)
    expect(root.find('.toast').exists()).toBe(false)
  })

  test('the launch notice keeps its lines for copying and goes with "Понятно"', async () => {
    const notice = 'Предел мал.\nsudo sysctl -w vm.max_map_count=1048576'
    const { root } = await mountRoot({ GetLaunchNotice: () => notice, LaunchGame: () => null })
    expect(root.find('.launch-notice').exists()).toBe(false)
    await root.get('button.play').trigger('click')
    await flushPromises()
    expect((root.get('.launch-notice p').element as HTMLElement).textContent).toBe(notice)
    await root.get('.launch-notice button').trigger('click')
    expect(root.find('.launch-notice').exists()).toBe(false)
  })

  test('a card\'s star shows and switches whether the server is a favourite', async () => {
    const { root, bridge } = await mountRoot({
      GetServerMarks: () => ({ lastServer: '', favourites: ['10.0.0.1:2302'] }),
      SetFavourite: () => null,
    })
    const star = () => root.get('.star')
    expect(star().classes()).toContain('on')
    expect(star().attributes()).toMatchObject({ 'aria-pressed': 'true', title: 'Убрать из избранного' })
    await star().trigger('click')
    await flushPromises()
    expect(bridge.calls('SetFavourite')).toEqual([['10.0.0.1:2302', false]])
    expect(star().classes()).not.toContain('on')
    expect(star().attributes()).toMatchObject({ 'aria-pressed': 'false', title: 'В избранное' })
  })
})

describe('news view', () => {
  test('shows news as plain text, without a date line when there is no date', async () => {
    const { root } = await mountRoot({
      GetInfo: () => ({
        news: [
          { date: '2026-08-14', title: '<b>Вайп</b>', body: 'a <script>x</script> b' },
          { date: '', title: 'Второе', body: 'Текст' },
        ],
      }),
    })
    await root.findAll('.navitem')[1]!.trigger('click')
    const cards = root.findAll('.news')
    expect(cards[0]!.get('.date').text()).toBe('2026-08-14')
    expect(cards[0]!.get('.title').text()).toBe('<b>Вайп</b>')
    expect(cards[0]!.find('b').exists()).toBe(false)
    expect(cards[0]!.get('p').text()).toBe('a <script>x</script> b')
    expect(cards[1]!.find('.date').exists()).toBe(false)
  })

  test('null news shows the empty notice', async () => {
    const { root } = await mountRoot({ GetInfo: () => ({ news: null }) })
    await root.findAll('.navitem')[1]!.trigger('click')
    expect(text(root, '.empty')).toBe('Пока новостей нет')
  })
})

describe('settings view', () => {
  test('lists the launcher\'s mods and removes those no server needs', async () => {
    let items = [
      { id: '1', name: 'CF', lastLaunched: 0, sizeBytes: 1_572_864, usedBy: ['S2302', 'S2'] },
      { id: '2', name: '', lastLaunched: 0, sizeBytes: 0, usedBy: [] },
    ]
    const { root, bridge } = await mountRoot({
      GetWorkshopItems: () => items,
      RemoveUnusedMods: () => {
        items = items.slice(0, 1)
        return 1
      },
    })
    await root.findAll('.navitem')[2]!.trigger('click')
    await flushPromises()
    const rows = root.findAll('.disk-list li')
    expect(rows.map((row) => [row.get('.disk-name b').text(), row.get('.disk-size').text()])).toEqual([
      ['CF', '1,5 МБ'],
      ['2', '0 Б'],
    ])
    expect(rows[0]!.get('.disk-sub').text()).toBe('Нужен: S2302, S2 · последний запуск: —')
    expect(rows[1]!.classes()).toContain('unused')
    expect(rows[1]!.get('.disk-sub').text()).toContain('Не нужен ни одному серверу')

    await root.get('.btn-clean').trigger('click')
    await flushPromises()
    expect(bridge.calls('RemoveUnusedMods')).toHaveLength(1)
    expect(root.findAll('.disk-list li')).toHaveLength(1)
    expect(text(root, '.disk-msg')).toBe('Удалено модов: 1')
    expect(root.get('.btn-clean').attributes('disabled')).toBeDefined()
  })

  test('a list that cannot be had says why, and a failed removal too', async () => {
    const { root } = await mountRoot({
      GetWorkshopItems: () => {
        throw 'Список серверов сообщества не получен'
      },
    })
    await root.findAll('.navitem')[2]!.trigger('click')
    await flushPromises()
    expect(root.find('.disk-list').exists()).toBe(false)
    expect(text(root, '.disk-msg')).toBe('Список серверов сообщества не получен')
  })

  async function openSettings(handlers: Record<string, Handler> = {}) {
    const mounted = await mountRoot(handlers)
    await mounted.root.findAll('.navitem')[2]!.trigger('click')
    return mounted
  }

  test('the nick field filters typed and pasted text and keeps at most 32 characters', async () => {
    const { root } = await openSettings()
    const nick = root.get('input.nick')
    const field = nick.element as HTMLInputElement
    expect(nick.attributes()).toMatchObject({ placeholder: 'Survivor' })
    expect(field.value).toBe('Survivor')
    await nick.setValue('Иван_[x] -.!,')
    expect(field.value).toBe('_[x] -.')
    // Filtered first, then cut: the Cyrillic letters take no room from the 32.
    await nick.setValue('Иван' + 'a'.repeat(30) + 'bcdef')
    expect(field.value).toBe('a'.repeat(30) + 'bc')
    // Text pasted in the middle is cut at its own end; what follows the caret stays.
    field.value = 'Wolf'
    await nick.trigger('input')
    field.value = 'W' + 'x'.repeat(40) + 'olf'
    field.setSelectionRange(41, 41)
    await nick.trigger('input')
    expect(field.value).toBe('W' + 'x'.repeat(28) + 'olf')
    expect(field.selectionStart).toBe(29)
    await root.get('.btn-save').trigger('click')
    await flushPromises()
    expect(text(root, '.savedok')).toBe('Сохранено')
  })

  test('saves what the form holds', async () => {
    const { root, bridge } = await openSettings()
    await root.get('input.nick').setValue('Wolf')
    await root.get('input.game-path').setValue('E:\\Игры\\DayZ_x64.exe')
    await root.get('input.params').setValue('-nosplash -skipIntro')
    await root.get('.btn-save').trigger('click')
    expect(bridge.calls('SaveConfig')).toEqual([
      [{ nick: 'Wolf', gamePath: 'E:\\Игры\\DayZ_x64.exe', params: '-nosplash -skipIntro' }],
    ])
  })

  test('a failed save shows its reason in place of the notice', async () => {
    const { root } = await openSettings({
      SaveConfig: () => {
        throw 'Не удалось сохранить настройки: Permission denied'
      },
    })
    await root.get('.btn-save').trigger('click')
    await flushPromises()
    expect(root.find('.savedok').exists()).toBe(false)
    expect(text(root, '.saveerr')).toBe('Не удалось сохранить настройки: Permission denied')
  })

  test('the search fills the path field and shows its status', async () => {
    const { root } = await openSettings({ DetectGame: () => 'D:\\DayZ\\DayZ_x64.exe' })
    expect(root.get('input.game-path').attributes('placeholder')).toBe('Определится автоматически')
    await root.get('.find').trigger('click')
    await flushPromises()
    expect((root.get('input.game-path').element as HTMLInputElement).value).toBe('D:\\DayZ\\DayZ_x64.exe')
    expect(text(root, '.detect-msg')).toBe('Найдено')
  })

  test('"Журнал" opens the log folder and "Скопировать сведения" confirms the copy for a while', async () => {
    const { root, bridge } = await openSettings()
    await root.get('.btn-log-folder').trigger('click')
    await flushPromises()
    expect(bridge.calls('OpenLogFolder')).toEqual([[]])
    expect(text(root, '.log-msg')).toBe('')

    await root.get('.btn-copy-info').trigger('click')
    await flushPromises()
    expect(bridge.calls('CopyDiagnostics')).toEqual([[]])
    expect(text(root, '.log-msg')).toBe('Скопировано')
    expect(root.get('.log-msg').classes()).not.toContain('failed')
    await vi.advanceTimersByTimeAsync(2_000)
    expect(text(root, '.log-msg')).toBe('')
  })

  test.each([
    {
      button: '.btn-copy-info',
      method: 'CopyDiagnostics',
      error: 'Не удалось скопировать сведения: окно лаунчера не ответило',
    },
    {
      button: '.btn-log-folder',
      method: 'OpenLogFolder',
      error: 'Не удалось открыть папку журнала «/home/p/.config/VelmoraLauncher»: в системе нет программы xdg-open, которая открывает папки',
    },
  ])('a failed $method shows its reason until the next press succeeds', async ({ button, method, error }) => {
    let fails = true
    const { root } = await openSettings({
      [method]: () => {
        if (fails) throw error
        return null
      },
    })
    await root.get(button).trigger('click')
    await flushPromises()
    expect(text(root, '.log-msg')).toBe(`Ошибка: ${error}`)
    expect(root.get('.log-msg').classes()).toContain('failed')
    await vi.advanceTimersByTimeAsync(10_000)
    expect(text(root, '.log-msg')).toBe(`Ошибка: ${error}`)
    fails = false
    await root.get(button).trigger('click')
    await flushPromises()
    expect(root.get('.log-msg').classes()).not.toContain('failed')
    expect(text(root, '.log-msg')).toBe(method === 'CopyDiagnostics' ? 'Скопировано' : '')
  })

  test.each([
    { info: {}, line: 'Версия лаунчера: —' },
    { info: { currentVersion: '1.4.0' }, line: 'Версия лаунчера: 1.4.0' },
    {
      info: { currentVersion: '1.4.0', latestVersion: '1.5.0', updateAvailable: true },
      line: 'Версия лаунчера: 1.4.0 · доступна 1.5.0',
    },
  ])('version line $line', async ({ info, line }) => {
    const { root } = await openSettings({ GetInfo: () => info })
    expect(root.get('.version').element.textContent?.replace(/\s+/g, ' ').trim()).toBe(line)
  })
})

describe('Icon', () => {
  test.each([
    { name: 'settings', solid: false, size: undefined, width: '18' },
    { name: 'play', solid: true, size: 15, width: '15' },
    { name: 'discord', solid: true, size: 16, width: '16' },
    { name: 'refresh', solid: false, size: 13, width: '13' },
  ])('$name draws at $width px', ({ name, solid, size, width }) => {
    const icon = mount(Icon, { props: size === undefined ? { name } : { name, size } })
    const svg = icon.get('svg')
    expect(svg.attributes()).toMatchObject({
      class: 'icon',
      width,
      height: width,
      viewBox: '0 0 24 24',
      'aria-hidden': 'true',
      fill: solid ? 'currentColor' : 'none',
      stroke: solid ? 'none' : 'currentColor',
      'stroke-width': '2',
      'stroke-linecap': 'round',
      'stroke-linejoin': 'round',
    })
    expect(svg.element.childElementCount).toBeGreaterThan(0)
  })

  test.each(['unknown', 'toString', '__proto__'])('%s draws an empty icon', (name) => {
    const icon = mount(Icon, { props: { name } })
    expect(icon.get('svg').element.childElementCount).toBe(0)
  })
})
