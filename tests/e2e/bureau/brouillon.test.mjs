// Ordinary gestures never drop what the teacher typed: leaving an assessment asks first, a
// double-click does not delete, a damaged record is kept aside, two records with one id stay two.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { By, ouvrirOrvel, until } from '../outils/bureau.mjs';
import { attendre, creerCoffre, entreesQuand, installerEcole } from '../outils/ecrans-coffre.mjs';
import { onglet, volet } from './etablissement-outils.mjs';
import { debutAnnee, elevesNommes } from '../outils/ecole-type.mjs';

const referentiel = {
  meta: { diplome: 'DN MADE mention Objet', niveaux: [], blocTint: '#D1F1DA' },
  blocs: [{ num: 1, nom: 'Outils' }],
  ues: [{ nom: 'UE Ateliers', couleur: '#79A9D3' }],
  familles: [{ nom: 'EC Outils numériques', ue: 'UE Ateliers', couleur: '#F0BB39' }],
  competences: [['C1.1', 'Utiliser les outils numériques'], ['C1.2', 'Choisir un outil']].map(([code, libelle]) => ({
    code, libelle, bloc: 1, ecs: ['S3', 'S4'].map((sem) => ({ ec: 'EC 10.3', famille: 'EC Outils numériques', sem })),
  })),
};
const eleves = elevesNommes(['Ana Bel', 'Bo Li']);
const promos = [{ id: 'p1', debut: debutAnnee - 1, diplomeId: 'd0', liste: eleves }];
const fiche = (id, titre) => ({ id, titre, promoId: 'p1', semestre: 'S3', items: [{ code: 'C1.1' }, { code: 'C1.2' }], res: {} });

async function attendreApplication(driver) {
  await driver.wait(async () => !(await driver.executeScript("return document.documentElement.classList.contains('coffre-ferme')")), 15_000);
  await driver.wait(until.elementLocated(By.css('#v-saved .assistant')), 15_000);
}

const bouton = (driver, texte, dans = '') => driver.wait(until.elementLocated(By.xpath(`${dans}//button[normalize-space()="${texte}"]`)), 10_000);
const cliquer = async (driver, texte, dans) => (await bouton(driver, texte, dans)).click();
const dialogue = (driver) => driver.wait(until.elementLocated(By.css('.dialogue-quitter-brouillon')), 5_000);
const sansDialogue = async (driver) => (await driver.findElements(By.css('.dialogue-quitter-brouillon'))).length === 0;
const listeVisible = (driver) => driver.executeScript("return !document.querySelector('.mes-evaluations-liste').hidden");

/** A vault with the school and `fiches` saved, the screens reloaded on it. */
async function ouvrirAvec(fiches) {
  const app = await ouvrirOrvel();
  await creerCoffre(app.driver, 'ne rien perdre');
  await attendreApplication(app.driver);
  await app.driver.executeScript("orvelPont.stockage.setItem('dnmade.fiches', arguments[0])", JSON.stringify(fiches));
  await installerEcole(app, referentiel, promos);
  await attendreApplication(app.driver);
  return app;
}

/** "Évaluer les élèves" from the actions of the saved assessment `id`. */
async function evaluer(driver, id) {
  await (await driver.wait(until.elementLocated(By.css(`.bouton-actions[data-id="${id}"]`)), 10_000)).click();
  await cliquer(driver, 'Évaluer les élèves');
}
const grille = (driver) => driver.wait(until.elementLocated(By.css('.grille-promo')), 10_000);

async function nonRendu(driver, nom) {
  const ligne = await driver.findElement(By.xpath(`//table[contains(@class, "grille-promo")]//tr[th//button[normalize-space()="${nom}"]]`));
  await (await ligne.findElement(By.css('select'))).findElement(By.xpath('.//option[normalize-space()="Non rendu"]')).click();
}

const enregistree = (entrees, id) => JSON.parse(entrees['dnmade.fiches']).find((f) => f.id === id);

test('des résultats saisis puis « ← Mes évaluations » : Annuler, Abandonner ou Enregistrer, jamais perdus sans réponse', async () => {
  const app = await ouvrirAvec([fiche('f1', 'Assise'), fiche('f2', 'Lampe')]);
  const { driver } = app;
  try {
    await evaluer(driver, 'f1');
    await grille(driver);
    await nonRendu(driver, 'Bo Li');
    await cliquer(driver, '← Mes évaluations');
    const d = await dialogue(driver);
    assert.match(await d.getText(), /L'évaluation « Assise » contient des résultats/);
    await app.capture('brouillon-quitter');

    // Annuler: the wizard stays with its result.
    await cliquer(driver, 'Annuler', '//*[contains(@class,"dialogue-quitter-brouillon")]');
    assert.ok(await sansDialogue(driver));
    assert.equal(await listeVisible(driver), false);
    assert.ok(JSON.parse(await driver.executeScript("return orvelPont.stockage.getItem('dnmade.draft')")).res.s1.nr);

    // Abandonner: the list, and the draft back to its saved record.
    await cliquer(driver, '← Mes évaluations');
    await dialogue(driver);
    await cliquer(driver, 'Abandonner ces modifications');
    assert.equal(await listeVisible(driver), true);
    assert.deepEqual(JSON.parse(await driver.executeScript("return orvelPont.stockage.getItem('dnmade.draft')")).res, {});

    // After a restart of the screens, the list comes first: opening another assessment asks too,
    // and Enregistrer keeps the results.
    await evaluer(driver, 'f1');
    await grille(driver);
    await nonRendu(driver, 'Ana Bel');
    await entreesQuand(app, (e) => e['dnmade.draft'] && JSON.parse(e['dnmade.draft']).res?.s0?.nr);
    await driver.navigate().refresh();
    await attendreApplication(driver);
    await evaluer(driver, 'f2');
    await dialogue(driver);
    await cliquer(driver, 'Enregistrer', '//*[contains(@class,"dialogue-quitter-brouillon")]');
    await grille(driver);
    await driver.wait(async () => JSON.parse(await driver.executeScript("return orvelPont.stockage.getItem('dnmade.draft')")).id === 'f2', 5_000);
    const { res } = enregistree(await entreesQuand(app, (e) => enregistree(e, 'f1').res.s0?.nr), 'f1');
    assert.equal(res.s1?.nr, undefined);
  } finally {
    await app.fermer();
  }
});

test('un double-clic sur « Supprimer » une promotion ne supprime rien ; un second clic posé, si', async () => {
  const app = await ouvrirAvec([]);
  const { driver } = app;
  try {
    await onglet(driver, 't-org');
    await volet(driver, 'promos');
    const supprimer = () => driver.findElement(By.css('.panneau-promos .supprimer'));
    await driver.actions().doubleClick(await supprimer()).perform();
    await attendre(200);
    assert.equal(await (await supprimer()).getText(), 'Confirmer');
    assert.equal(JSON.parse(await driver.executeScript("return orvelPont.stockage.getItem('dnmade.promos')")).length, 1);
    await attendre(400);
    await (await supprimer()).click();
    await entreesQuand(app, (e) => JSON.parse(e['dnmade.promos']).length === 0);
  } finally {
    await app.fermer();
  }
});

test('une liste d’évaluations endommagée est mise de côté avec un avis, jamais écrasée par l’enregistrement suivant', async () => {
  const app = await ouvrirAvec([fiche('f1', 'Assise'), fiche('f2', 'Lampe')]);
  const { driver } = app;
  try {
    // Two characters cut from the saved list, as a damaged file would hold it.
    const abime = JSON.stringify([fiche('f1', 'Assise'), fiche('f2', 'Lampe')]).slice(0, -2);
    await driver.executeScript("orvelPont.stockage.setItem('dnmade.fiches', arguments[0])", abime);
    await entreesQuand(app, (e) => e['dnmade.fiches'] === abime);
    await driver.navigate().refresh();
    const avis = await driver.wait(until.elementLocated(By.css('.dialogue-mises-de-cote')), 15_000);
    assert.match(await avis.getText(), /les évaluations enregistrées : « dnmade\.fiches\.illisible\.\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ »/);
    await app.capture('mises-de-cote');
    await cliquer(driver, 'Compris');

    // The vault holds the copy; the saves that follow leave it whole.
    assert.match(await driver.findElement(By.css('.mes-evaluations-liste')).getText(), /Aucune évaluation enregistrée\./);
    await driver.executeScript("orvelPont.stockage.setItem('dnmade.fiches', '[]')");
    const entrees = await entreesQuand(app, (e) => e['dnmade.fiches'] === '[]');
    const copies = Object.keys(entrees).filter((k) => k.startsWith('dnmade.fiches.illisible.'));
    assert.equal(copies.length, 1);
    assert.equal(entrees[copies[0]], abime);
  } finally {
    await app.fermer();
  }
});

test('deux évaluations de même id : chacune garde ses actions après le chargement', async () => {
  const app = await ouvrirAvec([fiche('f1', 'Assise'), fiche('f1', 'Lampe')]);
  const { driver } = app;
  try {
    const entrees = await entreesQuand(app, (e) => new Set(JSON.parse(e['dnmade.fiches']).map((f) => f.id)).size === 2);
    const [, lampe] = JSON.parse(entrees['dnmade.fiches']);
    assert.equal(lampe.titre, 'Lampe');
    // "Évaluer les élèves" on the second opens the second.
    await evaluer(driver, lampe.id);
    await grille(driver);
    assert.equal(JSON.parse(await driver.executeScript("return orvelPont.stockage.getItem('dnmade.draft')")).titre, 'Lampe');
  } finally {
    await app.fermer();
  }
});
