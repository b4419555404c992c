import assert from 'node:assert/strict';
import { test } from 'node:test';
import { Key } from 'selenium-webdriver';
import { By, ouvrirOrvel, until } from '../outils/bureau.mjs';
import { attendre, choisir, creerEspace, onglet } from './etablissement-outils.mjs';

// A teacher loads the example school and reads its referential in the explorer: the wheel from the
// keyboard, the tables under a unit filter, and the search.

async function captures(app, nom) {
  for (const [largeur, hauteur] of [[1280, 800], [900, 600]]) {
    await app.driver.manage().window().setRect({ width: largeur, height: hauteur });
    await attendre(700);
    await app.capture(`${nom}-${largeur}x${hauteur}`);
  }
  await app.driver.manage().window().setRect({ width: 1280, height: 800 });
}

const textes = (driver, css) => driver.executeScript(
  'return [...document.querySelectorAll(arguments[0])].map((n) => n.textContent.replace(/\\s+/g, " ").trim())', css);

async function vue(driver, cle) {
  await driver.executeScript('window.scrollTo(0, 0)');
  await driver.findElement(By.css(`#v-ref .choix-vue button[data-vue="${cle}"]`)).click();
  await driver.wait(until.elementLocated(By.css(`#v-ref .vue-explorateur[data-vue="${cle}"]`)), 5_000);
}

test('explorer le référentiel de l’exemple : roue au clavier, tableaux filtrés, recherche', async () => {
  const app = await ouvrirOrvel();
  const { driver } = app;
  try {
    await creerEspace(driver, 'explorer un exemple');
    await driver.wait(until.elementLocated(By.id('bDemo2')), 10_000).click();
    await driver.wait(async () => (await driver.findElements(By.css('.table-evaluations tbody tr'))).length > 20, 10_000);
    await onglet(driver, 't-ref');

    // The wheel first: a unit segment reached with Tab explodes and fills the box.
    await driver.wait(until.elementLocated(By.css('#v-ref .roue .segment.anneau-0')), 5_000);
    const unites = await textes(driver, '#v-ref .tuile-filtre[data-kind="ue"] option');
    assert.match(unites[0], /^\d+ UE$/);
    await driver.executeScript("document.querySelector('#v-ref .choix-vue button[data-vue=\"search\"]').focus()");
    await driver.actions().sendKeys(Key.TAB, Key.TAB, Key.TAB).perform();
    const actif = await driver.switchTo().activeElement();
    assert.match(await actif.getAttribute('data-cle'), /^u:/, 'the first unit segment follows the arrows');
    await driver.wait(async () => (await textes(driver, '#v-ref .info-roue .info-sorte'))[0] === "Unité d'enseignement", 5_000);
    assert.ok((await driver.findElements(By.css('#v-ref .roue .badge'))).length > 0, 'its competencies spread as badges');
    await actif.sendKeys(Key.ENTER);
    assert.deepEqual(await textes(driver, '#v-ref .info-roue .info-fige'), ['Figé · survole la roue pour relâcher']);
    await captures(app, 'explorateur-roue');
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await driver.wait(async () => (await textes(driver, '#v-ref .info-roue .info-sorte'))[0] === 'Carte du référentiel', 5_000);

    // The chain: a semester node becomes the pivot, and the selector narrows as the teacher types.
    await vue(driver, 'chain');
    assert.match((await textes(driver, '#v-ref .tete-colonne.verrouillee'))[0], /^🔒 Compétence 37$/);
    await driver.findElement(By.css('#v-ref .noeud-chaine[data-noeud="1:S3"]')).click();
    await driver.wait(async () => /^🔒 Semestre \d$/.test((await textes(driver, '#v-ref .tete-colonne.verrouillee'))[0] ?? ''), 5_000);
    assert.ok((await textes(driver, '#v-ref .noeud-chaine[data-noeud^="0:"]')).length > 0, 'competencies of S3 on the left');
    const selecteur = await driver.findElement(By.css('#v-ref .selecteur-pivot'));
    await driver.executeScript('arguments[0].focus()', selecteur);
    await driver.actions().sendKeys('5').perform();
    assert.deepEqual(await textes(driver, '#v-ref .aide-pivot'), ['filtre : 5 · Entrée pour choisir']);
    await driver.actions().sendKeys(Key.ENTER).perform();
    await driver.wait(async () => (await textes(driver, '#v-ref .selecteur-pivot .option-pivot'))[0] === 'Semestre 5', 5_000);
    await captures(app, 'explorateur-chaine');

    // The course table under a unit filter: one band, and the competency table follows it.
    await vue(driver, 'table');
    const premiere = unites[1];
    await choisir(await driver.findElement(By.css('#v-ref .tuile-filtre[data-kind="ue"] select')), premiere);
    await driver.wait(async () => (await textes(driver, '#v-ref .tableau-ec .lien-ue')).join('|') === premiere, 5_000);
    assert.ok((await driver.findElements(By.css('#v-ref .tableau-ec td.run button'))).length > 0);
    await captures(app, 'explorateur-tableau-ec');
    await vue(driver, 'tablec');
    const comps = await textes(driver, '#v-ref .tableau-comp .lien-comp strong');
    assert.ok(comps.length > 0);
    await captures(app, 'explorateur-tableau-competences');

    // A competency leads to the search, and the search narrows with the semesters.
    await driver.findElement(By.css('#v-ref .tableau-comp .lien-comp')).click();
    const champ = await driver.wait(until.elementLocated(By.css('#v-ref .champ-recherche')), 5_000);
    assert.equal(await champ.getAttribute('value'), comps[0]);
    await driver.findElement(By.css('#v-ref .reinitialiser')).click();
    await choisir(await driver.findElement(By.css('#v-ref .tuile-filtre[data-kind="ue"] select')), '');
    await driver.findElement(By.css('#v-ref .champ-recherche')).sendKeys('c1');
    await driver.wait(async () => /^\d+ \/ \d+$/.test((await textes(driver, '#v-ref .compte-recherche'))[0] ?? ''), 5_000);
    assert.ok((await textes(driver, '#v-ref .tableau-trouve mark')).length > 0, 'the match is highlighted');
    await captures(app, 'explorateur-recherche');
    await driver.findElement(By.css('#v-ref .filtre-semestres [data-sem="S6"]')).click();
    await driver.findElement(By.css('#v-ref .choix-annee option[value="1"]')).click();
    await driver.wait(async () => (await textes(driver, '#v-ref .recherche-referentiel .vide-explorateur'))[0] === 'Aucune compétence ne correspond à « c1 » avec ces filtres.', 5_000);
  } catch (e) {
    await app.capture('explorateur-echec');
    throw e;
  } finally {
    await app.fermer();
  }
});
