import { defineComponent, h } from 'vue'
import { icons } from './icons'

export default defineComponent({
  name: 'Icon',
  props: {
    name: { type: String, required: true },
    size: { type: Number, default: 18 },
  },
  setup(props) {
    return () => {
      const drawing = Object.hasOwn(icons, props.name) ? icons[props.name] : undefined
      const solid = drawing?.solid === true
      return h(
        'svg',
        {
          class: 'icon',
          xmlns: 'http://www.w3.org/2000/svg',
          width: props.size,
          height: props.size,
          viewBox: '0 0 24 24',
          fill: solid ? 'currentColor' : 'none',
          stroke: solid ? 'none' : 'currentColor',
          'stroke-width': 2,
          'stroke-linecap': 'round',
          'stroke-linejoin': 'round',
          'aria-hidden': 'true',
        },
        (drawing?.nodes ?? []).map(([tag, attrs]) => h(tag, attrs)),
      )
    }
  },
})
