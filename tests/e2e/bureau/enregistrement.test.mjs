// What the teacher types always reaches the vault, or the window says so before it closes.
import assert from 'node:assert/strict';
import { rm } from 'node:fs/promises';
import { test } from 'node:test';
import { By, ouvrirOrvel } from '../outils/bureau.mjs';
import { attendre } from '../outils/ecrans-coffre.mjs';
import { coffreQuand, creerEspace, deverrouiller } from './etablissement-outils.mjs';

const bandeaux = (driver) => driver.findElements(By.css('.bandeau-enregistrement'));

test('un texte aux substituts isolés s’enregistre et se relit, remplacés par U+FFFD, après un redémarrage', async () => {
  const app = await ouvrirOrvel();
  let relance;
  try {
    await creerEspace(app.driver, 'cheval-agrafe');
    // A high surrogate alone, a low one alone, a pair, as a pasted or received text may hold them.
    await app.driver.executeScript("orvelPont.stockage.setItem('dnmade.essai', 'a\\uD800b\\uDC00c😀')");
    const attendu = 'a\uFFFDb\uFFFDc😀';
    await coffreQuand(app, (e) => e['dnmade.essai'] === attendu);
    // The next change saves too: the store did not hold back on the first.
    await app.driver.executeScript("orvelPont.stockage.setItem('dnmade.suite', 'ok')");
    await coffreQuand(app, (e) => e['dnmade.suite'] === 'ok');
    await attendre(300);
    assert.equal((await bandeaux(app.driver)).length, 0);
    await app.fermer({ garderDonnees: true });

    relance = await ouvrirOrvel({ donnees: app.donnees });
    await deverrouiller(relance.driver, 'cheval-agrafe');
    assert.equal(await relance.driver.executeScript("return orvelPont.stockage.getItem('dnmade.essai')"), attendu);
  } finally {
    await (relance ?? app).fermer();
    await rm(app.donnees, { recursive: true, force: true });
  }
});

