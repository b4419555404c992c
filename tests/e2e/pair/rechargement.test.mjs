// The desktop host closes every peer connection of a page that reloads.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { ouvrirOrvel } from '../outils/bureau.mjs';

test('recharger la page ferme toutes ses connexions directes', async () => {
  const app = await ouvrirOrvel();
  try {
    const ids = [];
    for (let i = 0; i < 2; i++) {
      const r = await app.invoquer('pair_creer', { serveursStun: [], politique: 'all' });
      assert.equal(typeof r.resultat?.id, 'string', JSON.stringify(r));
      ids.push(r.resultat.id);
    }
    assert.ok('resultat' in (await app.invoquer('pair_canal', { id: ids[0], etiquette: 'orvel-echange' })));
    assert.ok('resultat' in (await app.invoquer('pair_offre', { id: ids[0] })));

    await app.driver.navigate().refresh();
    await app.driver.wait(() => app.driver.executeScript('return !!window.orvelHote'), 15_000);
    for (const id of ids) assert.deepEqual(await app.invoquer('pair_offre', { id }), { rejet: 'connexion-inconnue' });
  } finally {
    await app.fermer();
  }
});
