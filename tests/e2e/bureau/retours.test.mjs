import assert from 'node:assert/strict';
import { test } from 'node:test';
import { By, ouvrirOrvel, until } from '../outils/bureau.mjs';
import { ecran, remplirEtValider } from '../outils/ecrans-coffre.mjs';
import { passerVisite } from './etablissement-outils.mjs';

// What the application tells the teacher: its own words, where the eye is, and in French whatever
// the system's language.

const style = (driver, element, ...proprietes) =>
  driver.executeScript('const s = getComputedStyle(arguments[0]); return arguments[1].map((p) => s[p]);', element, proprietes);

test('avertissement, refus du code de secours, onglet ouvert et confirmations se voient', async () => {
  const app = await ouvrirOrvel();
  try {
    const { driver } = app;
    const creation = await ecran(driver, 'creation');
    await remplirEtValider(creation, { motDePasse: 'court', confirmation: 'court' });
    const erreur = await driver.wait(until.elementLocated(By.css('.coffre-erreur:not([hidden])')), 5_000);
    const avertissement = await driver.findElement(By.css('.coffre-avertissement'));
    const [couleurErreur] = await style(driver, erreur, 'color');
    const [couleurAvertissement] = await style(driver, avertissement, 'color');
    assert.notEqual(couleurAvertissement, couleurErreur, 'a caution that stays is not a failure');
    for (const nom of ['motDePasse', 'confirmation']) await creation.findElement(By.name(nom)).clear();
    await remplirEtValider(creation, { motDePasse: 'assez long', confirmation: 'assez long' });

    // "Continuer" without the box ticked: the screen says why, in its own words.
    const code = await ecran(driver, 'code');
    await code.findElement(By.css('button[type="submit"]')).click();
    const refus = await driver.wait(until.elementLocated(By.css('.ecran-code .coffre-erreur:not([hidden])')), 5_000);
    assert.equal(await refus.getText(), "Cochez « J'ai noté ce code en lieu sûr » pour continuer.");
    assert.equal(await driver.executeScript('return document.activeElement.name'), 'note');
    await code.findElement(By.name('note')).click();
    await code.findElement(By.css('button[type="submit"]')).click();
    await remplirEtValider(await ecran(driver, 'identite'), { prenom: 'Léa', nomFamille: 'Martin' });
    // A new vault starts its first tour by itself: waited for, then skipped.
    await driver.wait(until.elementLocated(By.css('.parcours-bulle .parcours-passer')), 15_000);
    await passerVisite(driver);

    // The open tab stands out from the others, and says so to assistive technologies.
    await driver.wait(until.elementLocated(By.id('t-prog')), 5_000).click();
    const ouvert = await driver.findElement(By.id('t-prog'));
    const ferme = await driver.findElement(By.id('t-saved'));
    assert.equal(await ouvert.getAttribute('aria-selected'), 'true');
    assert.equal(await ferme.getAttribute('aria-selected'), 'false');
    const proprietes = ['color', 'backgroundColor', 'borderBottomColor'];
    const [a, b] = [await style(driver, ouvert, ...proprietes), await style(driver, ferme, ...proprietes)];
    assert.ok(proprietes.filter((_, i) => a[i] !== b[i]).length >= 2, `onglet ouvert ${a} / fermé ${b}`);

    // A confirmation on a long page: styled, in the notice area, in view at the bottom of the page.
    await driver.findElement(By.id('t-saved')).click();
    await driver.wait(until.elementLocated(By.id('bDemo2')), 10_000).click();
    const confirmation = await driver.wait(until.elementLocated(By.css('.message-bref')), 10_000);
    await driver.executeScript('window.scrollTo(0, document.documentElement.scrollHeight)');
    const vue = await driver.executeScript(`const m = arguments[0], r = m.getBoundingClientRect(), s = getComputedStyle(m);
      return { zone: m.parentElement.id, role: m.parentElement.getAttribute('role'), fond: s.backgroundColor,
        dedans: r.top >= 0 && r.bottom <= innerHeight && r.left >= 0 && r.right <= innerWidth,
        defile: scrollY > 0 };`, confirmation);
    assert.deepEqual(vue, { zone: 'zone-messages', role: 'status', fond: 'rgb(29, 36, 51)', dedans: true, defile: true });
    await app.capture('retours-confirmation-1280x800');
  } finally {
    await app.fermer();
  }
});

test('la page et le moteur parlent français même sous la locale C', async () => {
  const app = await ouvrirOrvel({ variables: { LC_ALL: 'C', LANG: 'C', LANGUAGE: 'en' } });
  try {
    const { driver } = app;
    await ecran(driver, 'creation');
    const { langue, validation } = await driver.executeScript(`const champ = document.createElement('input');
      champ.required = true;
      return { langue: navigator.language, validation: champ.validationMessage };`);
    assert.equal(langue, 'fr-FR');
    // The engine's own texts follow the web process's locale, inherited from the host.
    assert.match(validation, /champ/i);
  } finally {
    await app.fermer();
  }
});
