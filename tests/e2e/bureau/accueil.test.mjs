import assert from 'node:assert/strict';
import { test } from 'node:test';
import { By, ouvrirOrvel, until } from '../outils/bureau.mjs';
import { creerCoffre, entreesQuand } from '../outils/ecrans-coffre.mjs';

const objet = 'https://orvel.fr/referentiels/dn-made-objet.orvel';
const espace = 'https://orvel.fr/referentiels/dn-made-espace.orvel';

async function panneau(driver) {
  return driver.wait(until.elementLocated(By.css('#principal > section#accueil')), 15_000);
}

async function bouton(section, texte) {
  return section.findElement(By.xpath(`.//button[normalize-space()="${texte}"]`));
}

test('une installation vide propose les référentiels publiés, jusqu’à la première évaluation', async () => {
  const app = await ouvrirOrvel();
  try {
    const { driver } = app;
    await creerCoffre(driver, 'motdepasse-accueil');
    let section = await panneau(driver);
    assert.equal(await section.getAttribute('aria-label'), 'Pour commencer');
    assert.equal(await section.findElement(By.css('h2')).getText(), 'Pour commencer, il vous faut un référentiel');
    // Fingerprints need SHA-256, which the page has only in a secure context.
    const condensat = await driver.executeAsyncScript(`const fini = arguments[0];
      crypto.subtle.digest('SHA-256', new TextEncoder().encode('{}')).then((d) => fini([...new Uint8Array(d)].map((o) => o.toString(16).padStart(2, '0')).join('')), (e) => fini(String(e)));`);
    assert.equal(condensat, '44136fa355b3678a1146ad16f7e8649e94fb4fc21fe77e8310c060f61caaff8a');
    await app.capture('accueil-1280x800');
    await driver.manage().window().setRect({ width: 900, height: 600 });
    await app.capture('accueil-900x600');

    await (await bouton(section, 'Objet')).click();
    await driver.wait(async () => (await app.lireJournal('ouvreur.jsonl')).length === 1, 10_000);
    assert.deepEqual(await app.lireJournal('ouvreur.jsonl'), [{ ouvrir: objet }]);
    assert.equal(await section.findElement(By.css('[role="alert"]')).isDisplayed(), false);

    // Hidden for this session only: it comes back at the next start while nothing is installed.
    await (await bouton(section, 'Masquer')).click();
    assert.equal((await driver.findElements(By.id('accueil'))).length, 0);
    // The skipped tour is saved before the reload, as it would be long before a teacher restarts.
    await entreesQuand(app, (e) => e['orvel.parcours'] !== undefined);
    await driver.navigate().refresh();
    section = await panneau(driver);

    // One saved assessment, and it no longer shows.
    await driver.executeScript(`window.orvelPont.stockage.setItem('dnmade.fiches', '[{"id":"f1","titre":"Affiche"}]')`);
    await entreesQuand(app, (e) => (e['dnmade.fiches'] ?? '').includes('"f1"'));
    await driver.navigate().refresh();
    await driver.wait(until.elementLocated(By.id('bouton-compte')), 15_000);
    await driver.wait(async () => await driver.findElement(By.id('bouton-compte')).isDisplayed(), 15_000);
    assert.equal((await driver.findElements(By.id('accueil'))).length, 0);
  } finally {
    await app.fermer();
  }
});

test('quand le navigateur ne s’ouvre pas, le panneau donne l’adresse du fichier', async () => {
  const app = await ouvrirOrvel({ variables: { ORVEL_OUVREUR_ECHEC: 'aucun navigateur' } });
  try {
    const { driver } = app;
    await creerCoffre(driver, 'motdepasse-accueil');
    const section = await panneau(driver);
    await (await bouton(section, 'Espace')).click();
    const alerte = section.findElement(By.css('[role="alert"]'));
    await driver.wait(until.elementIsVisible(alerte), 10_000);
    assert.equal(await alerte.getText(), "Le navigateur n'a pas pu être ouvert. Adresse du fichier : " + espace);
    assert.equal(await (await bouton(section, 'Objet')).isEnabled(), true);
    await app.capture('accueil-echec-navigateur');
  } finally {
    await app.fermer();
  }
});
