import { createApp } from 'vue'
// The theme's tokens and global rules come first; each component's own styles follow them.
import './styles/theme.css'
import RootView from './RootView.vue'

createApp(RootView).mount('#app')
