import { afterEach, expect, it, vi } from 'vitest';

afterEach(() => {
  vi.unstubAllGlobals();
  vi.resetModules();
});

const hote = { invoquer: async () => ({ id: 'pair-1' }), invoquerOctets: async () => null, ecouter: () => () => {} };

it.each([
  ['un navigateur', { RTCPeerConnection: class { close() {} } }, 'navigateur'],
  ['un moteur dont le constructeur échoue, dans l’hôte', { RTCPeerConnection: class { constructor() { throw new Error('non'); } }, window: { orvelHote: hote } }, 'hote'],
  ['l’hôte sans WebRTC dans la page', { window: { orvelHote: hote } }, 'hote'],
  ['ni l’un ni l’autre', { window: {} }, 'indisponible'],
])('choisit le moteur pour %s', async (_cas, globaux, attendu) => {
  for (const [nom, valeur] of Object.entries(globaux)) vi.stubGlobal(nom, valeur);
  const { creerConnexionPair, moteurPair } = await import('./fabrique');
  expect(moteurPair()).toBe(attendu);
  const pc = creerConnexionPair({ iceServers: [], iceTransportPolicy: 'all' });
  if (attendu === 'indisponible') expect(pc).toBe('indisponible');
  else expect(pc.constructor.name).toBe(attendu === 'hote' ? 'ConnexionHote' : 'RTCPeerConnection');
});
