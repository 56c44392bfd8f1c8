import type { ServerStatus } from '../src/records'

// A server as one refresh reports it; tests override only the fields they are about.
export function server(port: number, fields: Partial<ServerStatus> = {}): ServerStatus {
  return {
    label: `S${port}`,
    category: 'NoMods',
    host: '10.0.0.1',
    port,
    query: port + 1,
    online: true,
    name: '',
    map: 'chernarusplus',
    players: 12,
    max: 60,
    pingMs: 30,
    queue: 0,
    timeOfDay: '',
    firstPersonOnly: false,
    battlEye: false,
    passworded: false,
    ...fields,
  }
}
