import assert from 'node:assert/strict';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { By, ouvrirOrvel, until } from '../outils/bureau.mjs';
import { attendre, creerCoffre, entreesQuand, installerEcole } from '../outils/ecrans-coffre.mjs';
import { debutAnnee, elevesNommes, referentielObjet } from '../outils/ecole-type.mjs';

// "Mes évaluations" on the real application: finding an assessment among many, duplicating it,
// deleting a cancelled one in two clicks, and exporting one to XLSX through the save dialog.


const referentiel = referentielObjet([
  ['C1.1', 'Utiliser les outils numériques', 1],
  ['C2.1', 'Conduire un projet', 2],
]);
const eleves = elevesNommes(['Ana Bel', 'Bo Li']);
const promos = [{ id: 'p1', debut: debutAnnee - 1, diplomeId: 'd0', liste: eleves }];

/** Many saved assessments of the promotion, with one to find and one cancelled to delete. */
function fiches(nomPromo) {
  const base = (id, titre) => ({
    id, titre, semestre: 'S3', classes: [nomPromo], classe: nomPromo, date: '2026-09-01', livrables: ['Carnet de projet'],
    items: [{ code: 'C1.1', op: '', ecs: ['EC 11.2'], livrables: [] }, { code: 'C2.1', op: '', ecs: ['EC 11.2'], livrables: [] }],
    ops: [], preset: 'maitrise', niveaux: ['Insuffisant', 'Fragile', 'Satisfaisant', 'Très bonne maîtrise'], res: {},
  });
  const liste = Array.from({ length: 80 }, (_, i) => base(`m${String(i).padStart(6, '0')}`, `Exercice ${i + 1}`));
  liste.splice(37, 0, base('frene01', 'Assise en frêne'), { ...base('annul01', 'Projet abandonné'), annulee: '2026-10-01' });
  return liste;
}

async function attendreListe(driver) {
  await driver.wait(async () => !(await driver.executeScript("return document.documentElement.classList.contains('coffre-ferme')")), 15_000);
  await driver.wait(until.elementLocated(By.css('#v-saved .liste-evaluations:not([aria-busy])')), 15_000);
}

const bouton = (driver, texte) => driver.wait(until.elementLocated(By.xpath(`//button[normalize-space()="${texte}"]`)), 10_000);
const titresAffiches = (driver) =>
  driver.executeScript("return [...document.querySelectorAll('#v-saved tbody tr.rangee td:nth-child(3)')].map((td) => td.textContent)");

async function chercher(driver, texte) {
  const champ = await driver.findElement(By.css('#v-saved input.recherche'));
  await champ.clear();
  await champ.sendKeys(texte);
  return champ;
}

test('trouver, dupliquer, supprimer et exporter une évaluation parmi beaucoup', async () => {
  const dossier = await mkdtemp(join(tmpdir(), 'orvel-liste-'));
  const fichierXlsx = join(dossier, 'grille.xlsx');
  const app = await ouvrirOrvel({ dialogues: [fichierXlsx] });
  const { driver } = app;
  try {
    await creerCoffre(driver, 'liste des évaluations');
    await attendreListe(driver);

    // The school and its saved assessments, as a received vault would hold them.
    await installerEcole(app, referentiel, promos);
    await attendreListe(driver);
    // Loading names the promotion and stores it; the assessments refer to it by that name.
    const nommees = await entreesQuand(app, (e) => e['dnmade.promos'] && JSON.parse(e['dnmade.promos'])[0]?.nom);
    const nomPromo = JSON.parse(nommees['dnmade.promos'])[0].nom;
    await driver.executeScript("window.orvelPont.stockage.setItem('dnmade.fiches', arguments[0])", JSON.stringify(fiches(nomPromo)));
    await entreesQuand(app, (e) => e['dnmade.fiches']);
    await driver.navigate().refresh();
    await attendreListe(driver);
    // The first frame holds one window of rows; the others follow once it is drawn.
    await driver.wait(async () => (await titresAffiches(driver)).length === 82, 5_000);

    // Progression, left unpainted while hidden, is painted when opened.
    await driver.findElement(By.id('t-prog')).click();
    await driver.wait(async () => (await driver.executeScript("return document.getElementById('v-prog').textContent")).includes(nomPromo), 5_000);
    await driver.findElement(By.id('t-saved')).click();

    // Find it: the search filters at each keystroke and keeps the focus.
    const champ = await chercher(driver, 'FRÊNE');
    await driver.wait(async () => (await titresAffiches(driver)).length === 1, 5_000);
    assert.deepEqual(await titresAffiches(driver), ['Assise en frêne']);
    assert.equal(await driver.findElement(By.css('#v-saved .compteur')).getText(), '1 / 82');
    assert.ok(await driver.executeScript('return document.activeElement === arguments[0]', champ));

    // Export the blank grid to XLSX: the host's save dialog answers the scripted path.
    await driver.findElement(By.css('.bouton-actions[data-id="frene01"]')).click();
    await (await driver.wait(until.elementLocated(By.css('[role="dialog"] button[data-format="xlsx"][data-mode="eval"]')), 5_000)).click();
    const message = await driver.wait(until.elementLocated(By.xpath('//*[starts-with(normalize-space(), "Fichier enregistré : ")]')), 10_000);
    const nomPropose = (await message.getText()).replace('Fichier enregistré : ', '');
    assert.match(nomPropose, /^S3 - .+ - Assise en frêne\.xlsx$/);
    const octets = await readFile(fichierXlsx);
    assert.equal(octets.subarray(0, 2).toString(), 'PK');
    assert.ok(octets.includes('xl/worksheets/sheet1.xml'));
    const [dialogue] = await app.lireJournal('dialogues.jsonl');
    assert.equal(dialogue.nomPropose, nomPropose);
    const exportee = await entreesQuand(app, (e) => JSON.parse(e['dnmade.fiches']).find((f) => f.id === 'frene01').suivi?.exporte);
    assert.equal(JSON.parse(exportee['dnmade.fiches']).length, 82);

    // Duplicate it: the copy becomes the draft and opens in the wizard; the list is unchanged.
    await driver.findElement(By.css('.bouton-actions[data-id="frene01"]')).click();
    await (await bouton(driver, 'Dupliquer')).click();
    const copie = await entreesQuand(app, (e) => JSON.parse(e['dnmade.draft']).titre === 'Assise en frêne (copie)');
    assert.notEqual(JSON.parse(copie['dnmade.draft']).id, 'frene01');
    assert.ok(await driver.findElement(By.css('#v-saved .assistant')).isDisplayed());
    // The copy was never saved: leaving it asks first.
    await (await bouton(driver, '← Mes évaluations')).click();
    await driver.wait(until.elementLocated(By.css('.dialogue-quitter-brouillon')), 5_000);
    await (await bouton(driver, 'Abandonner ces modifications')).click();
    await attendreListe(driver);

    // Delete the cancelled one: the first click arms, the second deletes.
    await chercher(driver, 'abandonné');
    await driver.wait(async () => (await titresAffiches(driver)).length === 1, 5_000);
    const supprimer = () => driver.findElement(By.css('.bouton-supprimer[data-id="annul01"]'));
    await (await supprimer()).click();
    await driver.wait(async () => (await (await supprimer()).getText()) === 'Confirmer la suppression', 5_000);
    await driver.sleep(550);
    await (await supprimer()).click();
    await driver.wait(until.elementLocated(By.xpath('//*[normalize-space()="Évaluation supprimée."]')), 5_000);
    assert.deepEqual(await titresAffiches(driver), []);
    const apres = await entreesQuand(app, (e) => JSON.parse(e['dnmade.fiches']).length === 81);
    assert.ok(!JSON.parse(apres['dnmade.fiches']).some((f) => f.id === 'annul01'));
  } finally {
    await app.fermer();
    await rm(dossier, { recursive: true, force: true });
  }
});
