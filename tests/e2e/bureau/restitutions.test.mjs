import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { By, ouvrirOrvel, until } from '../outils/bureau.mjs';
import { creerCoffre, entreesQuand, installerEcole } from '../outils/ecrans-coffre.mjs';
import { debutAnnee, elevesNommes, referentielObjet } from '../outils/ecole-type.mjs';

// The restitutions of a class exported as DOCX and ODT from the real window, read back by
// LibreOffice; then the student view of "Progression", looked at in a large and a small window.

const referentiel = referentielObjet([
  ['C1.1', 'Utiliser les outils numériques', 1],
  ['C2.1', 'Conduire un projet', 2],
], ['S1', 'S3', 'S4']);
const maintenant = new Date();
const eleves = elevesNommes(['Ana Bel', 'Bo Li', 'Chloé Dumas']);
const promos = [{ id: 'p1', debut: debutAnnee - 1, diplomeId: 'd0', liste: eleves }];
const MAITRISE = ['Insuffisant', 'Fragile', 'Satisfaisant', 'Très bonne maîtrise'];

function fiches(nomPromo, semestre) {
  const base = (id, titre, sem, res) => ({
    id, titre, semestre: sem, classes: [nomPromo], classe: nomPromo, date: `${debutAnnee}-10-01`, livrables: ['Carnet de projet'],
    items: [{ code: 'C1.1', op: '', ecs: ['EC 11.2'], livrables: [] }, { code: 'C2.1', op: '', ecs: ['EC 11.2'], livrables: [] }],
    ops: [], preset: 'maitrise', niveaux: MAITRISE, prof: 'Léa Martin', res,
  });
  return [
    base('rest01', 'Assise en frêne', semestre, {
      s0: { n: { 'one:C1.1': 3, 'one:C2.1': 1 }, obs: { 'one:C1.1': 'Assemblages soignés' }, appr: 'Beau travail.' },
      s1: { n: {}, obs: {}, appr: '', nr: `${debutAnnee}-10-05` },
      s2: { n: { 'one:C1.1': 2, 'one:C2.1': 2 }, obs: {}, appr: '' },
    }),
    { ...base('prem01', 'Esquisses', 'S1', { s0: { n: { 'one:C2.1': 3 } }, s2: { n: { 'one:C2.1': 0 } } }), date: `${debutAnnee - 1}-10-01` },
  ];
}

async function exporter(driver, format) {
  await driver.findElement(By.css('.bouton-actions[data-id="rest01"]')).click();
  await (await driver.wait(until.elementLocated(By.css(`[role="dialog"] button[data-format="${format}"][data-mode="rest"]`)), 5_000)).click();
  const message = await driver.wait(until.elementLocated(By.xpath(`//*[starts-with(normalize-space(), "Fichier enregistré : ") and contains(., ".${format}")]`)), 15_000);
  return (await message.getText()).replace('Fichier enregistré : ', '');
}

/** A picture of the window at that size, once the page has painted at it. */
async function capturer(app, largeur, hauteur) {
  await app.driver.manage().window().setRect({ width: largeur, height: hauteur });
  await app.driver.executeAsyncScript('const fini = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => fini()));');
  await app.capture(`progression-eleve-${largeur}x${hauteur}`);
}

test('exporter les restitutions en DOCX et ODT, puis suivre un élève dans « Progression »', async () => {
  const dossier = await mkdtemp(join(tmpdir(), 'orvel-restitutions-'));
  const chemins = { docx: join(dossier, 'classe-word.docx'), odt: join(dossier, 'classe-texte.odt') };
  const app = await ouvrirOrvel({ dialogues: [chemins.docx, chemins.odt] });
  const { driver } = app;
  try {
    await creerCoffre(driver, 'restitutions de la classe');
    // The assessment screens are up (and have written the school data) before it is replaced.
    await driver.wait(until.elementLocated(By.css('#v-saved .liste-evaluations:not([aria-busy])')), 15_000);
    await entreesQuand(app, (e) => e['dnmade.data']);
    await installerEcole(app, referentiel, promos);
    const nommees = await entreesQuand(app, (e) => e['dnmade.promos'] && JSON.parse(e['dnmade.promos'])[0]?.nom);
    const nomPromo = JSON.parse(nommees['dnmade.promos'])[0].nom;
    // The promotion is in its second year: its current semester is S3 in autumn, S4 in spring.
    const semestre = maintenant.getMonth() >= 8 || maintenant.getMonth() === 0 ? 'S3' : 'S4';
    await driver.executeScript("window.orvelPont.stockage.setItem('dnmade.fiches', arguments[0])", JSON.stringify(fiches(nomPromo, semestre)));
    await entreesQuand(app, (e) => e['dnmade.fiches']);
    await driver.navigate().refresh();
    await driver.wait(until.elementLocated(By.css('#v-saved .bouton-actions[data-id="rest01"]')), 15_000);
    const avant = await entreesQuand(app, (e) => e['dnmade.draft']);

    for (const format of ['docx', 'odt']) {
      const nom = await exporter(driver, format);
      assert.match(nom, new RegExp(`^${semestre} - .+ - Assise en frêne - restitutions\\.${format}$`));
      const octets = await readFile(chemins[format]);
      assert.equal(octets.subarray(0, 2).toString(), 'PK');
    }
    // Building the documents changed neither the draft nor the active mention.
    const apres = await entreesQuand(app, () => true);
    assert.equal(apres['dnmade.draft'], avant['dnmade.draft']);
    assert.equal(JSON.parse(apres['dnmade.data']).activeDiplome, JSON.parse(avant['dnmade.data']).activeDiplome);

    // LibreOffice reads one page per student, each with its name and its two gauges.
    execFileSync('soffice', [`-env:UserInstallation=file://${join(dossier, 'profil')}`, '--headless', '--norestore', '--convert-to', 'pdf',
      '--outdir', join(dossier, 'pdf'), chemins.docx, chemins.odt], { stdio: 'pipe', timeout: 110_000 });
    for (const chemin of Object.values(chemins)) {
      const pdf = join(dossier, 'pdf', chemin.replace(/^.*\/|\.\w+$/g, '') + '.pdf');
      assert.match(execFileSync('pdfinfo', [pdf], { encoding: 'utf8' }), /^Pages:\s+3$/m);
      const texte = execFileSync('pdftotext', [pdf, '-'], { encoding: 'utf8' }).replace(/\s+/g, ' ');
      for (const e of eleves) assert.ok(texte.includes('Élève : ' + e.nom), e.nom);
      assert.ok(texte.includes('Assemblages soignés') && texte.includes('Beau travail.'));
      const images = execFileSync('pdfimages', ['-list', pdf], { encoding: 'utf8' }).split('\n').slice(2).filter((l) => l.trim().split(/\s+/)[2] === 'image');
      assert.equal(images.length, 6);
    }

    // The shell's notice of the last saved document is closed; then Progression, view "Élève".
    for (const fermer of await driver.findElements(By.xpath('//button[normalize-space()="Fermer"]'))) {
      if (await fermer.isDisplayed()) await fermer.click();
    }
    await driver.findElement(By.id('t-prog')).click();
    const basculeEleve = await driver.wait(until.elementLocated(By.xpath('//*[@id="v-prog"]//div[contains(@class, "bascule-vue")]/button[normalize-space()="Élève"]')), 10_000);
    await basculeEleve.click();
    await driver.wait(until.elementLocated(By.css('#v-prog .progression-eleve')), 5_000);
    const texteVue = () => driver.executeScript("return document.querySelector('#v-prog .progression').textContent.replace(/\\s+/g, ' ')");
    let vue = await texteVue();
    assert.ok(vue.includes('Progression élève'));
    assert.ok(vue.includes(`1 / 1 évaluation du ${semestre} complète pour cet élève`), vue);
    assert.ok(vue.includes('Acquisition des compétences — 1 / 2 acquises (dernier niveau ≥ « Satisfaisant »)'), vue);
    assert.equal(await driver.findElement(By.css('#v-prog .rang-eleve')).getText(), '1 / 3');
    await capturer(app, 1280, 800);
    await driver.findElement(By.css('#v-prog .eleve-suivant')).click();
    await driver.wait(async () => (await driver.findElement(By.css('#v-prog .rang-eleve')).getText()) === '2 / 3', 5_000);
    vue = await texteVue();
    assert.ok(vue.includes('1 non rendu'), vue);
    await driver.findElement(By.css('#v-prog .eleve-suivant')).click();
    await driver.wait(async () => (await driver.findElement(By.css('#v-prog .rang-eleve')).getText()) === '3 / 3', 5_000);
    await capturer(app, 900, 600);
  } finally {
    await app.fermer();
    await rm(dossier, { recursive: true, force: true });
  }
});
