// The soak's verdict must be able to fail: each way a vault can lose a change is caught.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { verifier } from './verification.mjs';

const reglage = { delaiMs: 400, margeMs: 250 };

// Opened with O; gestures made A then B then C; A and B were quiet long enough and saved (B
// acknowledged, as save 2), C was typed 100 ms before the kill and never sent.
const vie = {
  ouverture: 'O',
  releves: [
    { debut: 0, t: 100, h: 'A', envois: 0 },
    { debut: 900, t: 1000, h: 'B', envois: 1 },
    { debut: 1800, t: 1900, h: 'C', envois: 2 },
  ],
  envois: [{ n: 1, h: 'A' }, { n: 2, h: 'B' }],
  dernierAcquitte: { n: 2, h: 'B' },
  hFinal: 'C',
};

test('le verdict : acquitté gardé, rien de calme oublié, sinon les changements perdus sont comptés', () => {
  const cas = [
    ['le dernier acquitté', vie, 'B', { ok: true, perdus: 0 }],
    ['la saisie des derniers 400 ms, envoyée après le dernier relevé', vie, 'C', { ok: true, perdus: 0 }],
    ['un envoi antérieur à l’acquitté', vie, 'A', { ok: false, perdus: 1 }],
    ['le coffre d’avant toute modification', vie, 'O', { ok: false, perdus: 2 }],
    ['une carte que personne n’a vue', vie, 'X', { ok: false, perdus: 2 }],
    ['un enregistrement en vol perdu', { ...vie, envois: [...vie.envois, { n: 3, h: 'C' }] }, 'B', { ok: true, perdus: 0 }],
    ['un enregistrement en vol écrit', { ...vie, envois: [...vie.envois, { n: 3, h: 'C' }] }, 'C', { ok: true, perdus: 0 }],
    ['B calme mais jamais envoyé', { ...vie, envois: [{ n: 1, h: 'A' }], dernierAcquitte: { n: 1, h: 'A' }, releves: vie.releves.map((r, i) => ({ ...r, envois: i ? 1 : 0 })) }, 'A', { ok: false, perdus: 1 }],
    ['aucun acquittement, rien de calme', { ...vie, releves: [{ debut: 0, t: 100, h: 'A', envois: 0 }], envois: [], dernierAcquitte: null, hFinal: 'A' }, 'O', { ok: true, perdus: 0 }],
  ];
  for (const [nom, v, trouve, attendu] of cas) {
    const { ok, perdus } = verifier(v, trouve, reglage);
    assert.deepEqual({ ok, perdus }, attendu, nom);
  }
  assert.equal(verifier(vie, 'B', reglage).verifies, 2, 'A et B vérifiés');
});
