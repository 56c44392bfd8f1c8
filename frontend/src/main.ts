import { createApp } from 'vue'
import RootView from './RootView.vue'
import './styles/theme.css'

createApp(RootView).mount('#app')
