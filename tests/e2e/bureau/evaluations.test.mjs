import assert from 'node:assert/strict';
import { test } from 'node:test';
import { Key } from 'selenium-webdriver';
import { By, ouvrirOrvel, until } from '../outils/bureau.mjs';
import { attendre, creerCoffre, entreesQuand, installerEcole } from '../outils/ecrans-coffre.mjs';

// Composing an assessment through the wizard, grading three students, and finding everything in
// the vault after a reload.


// A small referential in the layout of a received one, and a year-2 promotion of three students.
const referentiel = {
  meta: { diplome: 'DN MADE mention Objet', niveaux: [], blocTint: '#D1F1DA' },
  blocs: [{ num: 1, nom: 'Outils' }, { num: 2, nom: 'Projet' }],
  ues: [{ nom: 'UE Ateliers', couleur: '#79A9D3' }],
  familles: [
    { nom: 'EC Outils numériques', ue: 'UE Ateliers', couleur: '#F0BB39' },
    { nom: 'EC Pratiques du projet', ue: 'UE Ateliers', couleur: '#79A9D3' },
  ],
  competences: [
    ['C1.1', 'Utiliser les outils numériques', 1, 'EC Outils numériques', 'EC 10.3'],
    ['C2.1', 'Conduire un projet', 2, 'EC Pratiques du projet', 'EC 11.2'],
    ['C2.2', 'Présenter un projet', 2, 'EC Pratiques du projet', 'EC 11.2'],
  ].map(([code, libelle, bloc, famille, ec]) => ({
    code, libelle, bloc, ecs: ['S3', 'S4'].map((sem) => ({ ec, famille, sem })),
  })),
};
const maintenant = new Date();
const debutAnnee = maintenant.getMonth() >= 8 ? maintenant.getFullYear() : maintenant.getFullYear() - 1;
const eleves = [['s0', 'Ana', 'Bel'], ['s1', 'Bo', 'Li'], ['s2', 'Cy', 'Dor']].map(([id, prenom, nomFam]) => ({ id, prenom, nomFam, nom: `${prenom} ${nomFam}` }));
const promos = [{ id: 'p1', debut: debutAnnee - 1, diplomeId: 'd0', liste: eleves }];

async function attendreApplication(driver) {
  await driver.wait(async () => !(await driver.executeScript("return document.documentElement.classList.contains('coffre-ferme')")), 15_000);
  await driver.wait(until.elementLocated(By.css('#v-saved .assistant')), 15_000);
}

const bouton = (driver, texte) => driver.wait(until.elementLocated(By.xpath(`//button[normalize-space()="${texte}"]`)), 10_000);
const cliquer = async (driver, texte) => (await bouton(driver, texte)).click();
const champ = (driver, legende) =>
  driver.findElement(By.xpath(`//fieldset[legend[starts-with(normalize-space(), "${legende}")]]`));

/** "Évaluer les élèves" from the actions of the first saved assessment. */
async function evaluerLesEleves(driver) {
  const retour = await bouton(driver, '← Mes évaluations');
  if (await retour.isDisplayed()) await retour.click();
  await (await driver.wait(until.elementLocated(By.css('.bouton-actions')), 10_000)).click();
  await cliquer(driver, 'Évaluer les élèves');
  return driver.wait(until.elementLocated(By.css('.grille-promo')), 10_000);
}

const ligneDe = (driver, nom) => driver.findElement(By.xpath(`//table[contains(@class, "grille-promo")]//tr[th//button[normalize-space()="${nom}"]]`));

test('une évaluation composée, enregistrée puis notée se retrouve entière dans le coffre', async () => {
  const app = await ouvrirOrvel();
  const { driver } = app;
  try {
    await creerCoffre(driver, 'évaluer sans souris');
    await attendreApplication(driver);

    // The school: a received referential, one promotion, the grading of students switched on.
    await installerEcole(app, referentiel, promos);
    await attendreApplication(driver);
    const nouvelle = await driver.findElements(By.xpath('//button[normalize-space()="+ Nouvelle évaluation"]'));
    if (nouvelle.length) await nouvelle[0].click();

    // Step 1.
    await driver.findElement(By.css('.titre-fiche')).sendKeys('Assise en bois');
    await (await champ(driver, 'Livrables attendus')).findElement(By.xpath('.//button[normalize-space()="Carnet de projet"]')).click();
    await (await champ(driver, 'Promotions')).findElement(By.css('button.puce')).click();
    await driver.wait(async () => (await (await champ(driver, 'Élèves')).getText()).includes('Toute la promotion — 3 élèves.'), 5_000);
    const semestre = await (await champ(driver, 'Semestre')).findElement(By.css('button[aria-pressed="true"]')).getText();
    assert.ok(['S3', 'S4'].includes(semestre), semestre);

    // Step 2: three competencies.
    await cliquer(driver, 'Choisir les compétences →');
    for (const c of ['C1.1', 'C2.1', 'C2.2']) await driver.findElement(By.css(`input[aria-label="Évaluer ${c}"]`)).click();
    await driver.wait(until.elementTextContains(driver.findElement(By.css('.barre-etapes')), `3 retenues sur 3 au ${semestre}`), 5_000);

    // Step 3: the first two become one operational competency, worded.
    await cliquer(driver, 'Formuler et lier →');
    await driver.findElement(By.css('input[aria-label="Sélectionner la ligne 1"]')).click();
    await driver.findElement(By.css('input[aria-label="Sélectionner la ligne 2"]')).click();
    await cliquer(driver, 'Lier les lignes cochées');
    await driver.switchTo().activeElement().sendKeys('Concevoir une assise');
    await driver.wait(until.elementTextContains(driver.findElement(By.css('.barre-etapes')), '2 lignes · 1 regroupement · 1 formulée'), 5_000);
    await cliquer(driver, "Enregistrer l'évaluation");

    const apresSauvegarde = await entreesQuand(app, (e) => e['dnmade.fiches'] && e['orvel.modifications']);
    const [enregistree] = JSON.parse(apresSauvegarde['dnmade.fiches']);
    assert.equal(enregistree.titre, 'Assise en bois');
    assert.deepEqual(enregistree.items.map((i) => i.code), ['C1.1', 'C2.1', 'C2.2']);
    assert.equal(enregistree.ops.length, 1);
    assert.equal(enregistree.ops[0].libelle, 'Concevoir une assise');
    const tampon = JSON.parse(apresSauvegarde['orvel.modifications'])[enregistree.id];
    assert.equal(tampon.par, 'Léa Martin');
    const cles = [`op:${enregistree.ops[0].id}`, 'one:C2.2'];

    // Step 4: Ana by keyboard only, Bo with the mouse in her sheet, Cy did not hand in.
    await evaluerLesEleves(driver);
    const premiere = await (await ligneDe(driver, 'Ana Bel')).findElement(By.css('[role="slider"]'));
    await driver.executeScript('arguments[0].focus()', premiere);
    await driver.actions().sendKeys(Key.ARROW_RIGHT, Key.ARROW_RIGHT).keyDown(Key.SHIFT).sendKeys(Key.ARROW_UP).keyUp(Key.SHIFT)
      .sendKeys(Key.TAB, Key.END).perform();
    await driver.wait(async () => (await (await ligneDe(driver, 'Ana Bel')).findElement(By.css('.fait')).getText()) === '2/2', 5_000);

    const choix = await (await ligneDe(driver, 'Cy Dor')).findElement(By.css('select'));
    await choix.findElement(By.xpath('.//option[normalize-space()="Non rendu"]')).click();

    await (await ligneDe(driver, 'Bo Li')).findElement(By.css('th button')).click();
    const feuille = await driver.wait(until.elementLocated(By.css('.fiche-eleve')), 5_000);
    const jauges = await feuille.findElements(By.css('[role="slider"]'));
    for (const [jauge, x] of [[jauges[0], 0.9], [jauges[1], 0.5]]) {
      const { width } = await jauge.getRect();
      await driver.actions().move({ origin: jauge, x: Math.round(width * (x - 0.5)), y: 0 }).click().perform();
    }
    await feuille.findElement(By.css('.observation')).sendKeys('Belles proportions');
    await feuille.findElement(By.css('.appreciation')).sendKeys('Travail soigné');

    // Grading changes the draft, never the journal.
    const notee = await entreesQuand(app, (e) => JSON.parse(e['dnmade.draft']).res?.s1?.appr === 'Travail soigné');
    assert.deepEqual(JSON.parse(notee['orvel.modifications'])[enregistree.id], tampon);
    await cliquer(driver, "Enregistrer l'évaluation");
    await driver.wait(until.elementLocated(By.xpath('//*[normalize-space()="Évaluation et résultats mis à jour."]')), 5_000);
    const sauvee = await entreesQuand(app, (e) => JSON.parse(e['dnmade.fiches'])[0].res?.s1?.appr === 'Travail soigné');
    assert.deepEqual(JSON.parse(sauvee['orvel.modifications'])[enregistree.id], tampon);

    // After a reload, the vault and the screen hold every level, observation and hand-in.
    await driver.navigate().refresh();
    await attendreApplication(driver);
    const { res } = JSON.parse((await entreesQuand(app, () => true))['dnmade.fiches'])[0];
    assert.deepEqual(res.s0.n, { [cles[0]]: 1, [cles[1]]: 3 });
    assert.deepEqual(res.s0.p, { [cles[0]]: 25, [cles[1]]: 100 });
    assert.equal(res.s1.n[cles[0]], 3);
    assert.equal(res.s1.p[cles[1]], 50);
    assert.equal(res.s1.n[cles[1]], 2);
    assert.equal(res.s1.obs[cles[0]], 'Belles proportions');
    assert.ok(res.s0.rendu && res.s1.rendu && res.s2.nr, JSON.stringify(res));
    await evaluerLesEleves(driver);
    const textes = async (nom) => Promise.all((await (await ligneDe(driver, nom)).findElements(By.css('[role="slider"]'))).map((j) => j.getAttribute('aria-valuetext')));
    assert.deepEqual(await textes('Ana Bel'), ['Fragile', 'Très bonne maîtrise']);
    assert.deepEqual(await textes('Bo Li'), ['Très bonne maîtrise', 'Satisfaisant']);
    assert.deepEqual(await textes('Cy Dor'), ['non renseigné', 'non renseigné']);
    assert.equal(await (await ligneDe(driver, 'Cy Dor')).findElement(By.css('select')).getAttribute('value'), 'nr');
  } finally {
    await app.fermer();
  }
});
