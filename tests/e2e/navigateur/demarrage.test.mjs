import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { lancerChromium, lancerCommandes, ouvrirPage, servirInterface } from '../outils/navigateur.mjs';

let serveur, navigateur;
before(async () => {
  serveur = await servirInterface();
  navigateur = await lancerChromium();
});
after(async () => {
  await navigateur?.close();
  await serveur?.fermer();
});

test('dans un navigateur sans hôte, les écrans se montrent sans coffre', async () => {
  const page = await ouvrirPage(navigateur, serveur.adresse);
  await page.waitForFunction(() => !document.documentElement.classList.contains('coffre-ferme'));
  assert.equal(await page.title(), 'ORVEL');
  await page.close();
});

test('la page atteint orvel-commandes par window.orvelHote', async () => {
  const hote = await lancerCommandes();
  try {
    const page = await ouvrirPage(navigateur, serveur.adresse, hote);
    assert.equal(await page.evaluate(() => window.orvelHote.invoquer('etat_coffre')), 'absent');
    const refus = await page.evaluate(() => window.orvelHote.invoquer('enregistrer_coffre', { entrees: { a: 1 } }).catch((e) => e instanceof Error));
    assert.equal(refus, true, 'un refus du pont est une Error');
    await page.close();
  } finally {
    await hote.fermer();
  }
});
