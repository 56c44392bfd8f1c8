import { siDiscord, siTelegram } from 'simple-icons'
import { Eye, Lock, Minus, Moon, RefreshCw, Settings, Square, Sun, X, Play, type IconNode } from 'lucide'

export interface IconDrawing {
  nodes: IconNode
  // Solid drawings are filled in the text colour and have no stroke.
  solid: boolean
}

// A newspaper whose narrow column folds out at the right, with three lines of text.
const newspaper: IconNode = [
  ['path', { d: 'M2 4a2 2 0 0 1 2-2h12a2 2 0 0 1 2 2v16a2 2 0 0 0 2 2H4a2 2 0 0 1-2-2Z' }],
  ['path', { d: 'M18 8h2a2 2 0 0 1 2 2v10a2 2 0 0 1-4 0' }],
  ['path', { d: 'M6 7h8' }],
  ['path', { d: 'M6 11h8' }],
  ['path', { d: 'M6 15h5' }],
]

const brandGlyph = (path: string): IconNode => [['path', { d: path }]]

export const icons: Readonly<Record<string, IconDrawing>> = {
  play: { nodes: Play, solid: true },
  news: { nodes: newspaper, solid: false },
  settings: { nodes: Settings, solid: false },
  refresh: { nodes: RefreshCw, solid: false },
  discord: { nodes: brandGlyph(siDiscord.path), solid: true },
  telegram: { nodes: brandGlyph(siTelegram.path), solid: true },
  min: { nodes: Minus, solid: false },
  max: { nodes: Square, solid: false },
  close: { nodes: X, solid: false },
  stop: { nodes: Square, solid: true },
  lock: { nodes: Lock, solid: false },
  sun: { nodes: Sun, solid: false },
  moon: { nodes: Moon, solid: false },
  eye: { nodes: Eye, solid: false },
}
