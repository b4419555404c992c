import assert from 'node:assert/strict';
import { test } from 'node:test';
import { Key } from 'selenium-webdriver';
import { By, ouvrirOrvel, until } from '../outils/bureau.mjs';
import { attendre, creerCoffre, entreesQuand, installerEcole } from '../outils/ecrans-coffre.mjs';
import { verifierLisibilite } from '../outils/lisibilite.mjs';
import { debutAnnee, elevesNommes } from '../outils/ecole-type.mjs';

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
const eleves = elevesNommes(['Ana Bel', 'Bo Li', 'Cy Dor']);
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

// Every screen of an assessment at two window sizes, with extreme but real input, and a class
// graded without the mouse.
const LARGEURS = [[1280, 800], [900, 600]];
const nomLong = `Anne-Charlotte ${'Delaunay-Montmorency'.repeat(5)} ${'Valentine '.repeat(9)}`.trim().padEnd(207, 'e');

async function tailles(driver, controle) {
  for (const [width, height] of LARGEURS) {
    await driver.manage().window().setRect({ width, height });
    await driver.sleep(150);
    await controle(`${width}x${height}`);
  }
  await driver.manage().window().setRect({ width: 1280, height: 800 });
}

/** The screen itself: a short confirmation left over from the last action goes away first. */
async function verifierPage(driver, nom) {
  await driver.executeScript("document.querySelectorAll('.message-bref').forEach((m) => m.remove())");
  await verifierLisibilite(driver, nom);
}

/** At both sizes: no wider than the window, and every visible text readable. */
async function lisible(driver, nom, avant = () => driver.executeScript('window.scrollTo(0, 0)')) {
  await tailles(driver, async (taille) => {
    await avant(taille);
    await pasPlusLarge(driver, `${nom} ${taille}`);
    await verifierPage(driver, nom);
  });
}

/** The page is never wider than the window. */
async function pasPlusLarge(driver, ou) {
  const { sw, w, large } = await driver.executeScript(`const w = document.documentElement.clientWidth;
    const large = [...document.querySelectorAll('body *')].filter((e) => e.getBoundingClientRect().right > w + 1 && e.getClientRects().length)
      .slice(0, 3).map((e) => e.tagName + '.' + e.className + ' ' + Math.round(e.getBoundingClientRect().right));
    return { sw: document.documentElement.scrollWidth, w, large };`);
  assert.ok(sw <= w, `${ou} : page de ${sw} px pour une fenêtre de ${w} px (${large.join(' ; ')})`);
}

test('chaque étape se lit aux deux tailles, même avec des noms extrêmes, et une promotion se note au clavier', async () => {
  const app = await ouvrirOrvel();
  const { driver } = app;
  try {
    await creerCoffre(driver, 'lire à toutes les tailles');
    await attendreApplication(driver);
    const classe = [...eleves, { id: 's3', prenom: 'Anne-Charlotte', nomFam: nomLong.slice(15), nom: nomLong }];
    await installerEcole(app, referentiel, [{ ...promos[0], liste: classe }]);
    await attendreApplication(driver);
    const nommees = await entreesQuand(app, (e) => e['dnmade.promos'] && JSON.parse(e['dnmade.promos'])[0]?.nom);
    const nomPromo = JSON.parse(nommees['dnmade.promos'])[0].nom;
    const base = {
      semestre: 'S3', classes: [nomPromo], classe: nomPromo, date: '2026-09-01', livrables: ['Carnet de projet', 'Maquette', 'Dossier'],
      items: ['C1.1', 'C2.1', 'C2.2'].map((code) => ({ code, op: '', ecs: ['EC 11.2'], libelle: '', livrables: [] })),
      ops: [], preset: 'maitrise', niveaux: ['Insuffisant', 'Fragile', 'Satisfaisant', 'Très bonne maîtrise'], res: {},
    };
    // A received record may hold a title longer than the field lets anyone type.
    const titreEnorme = 'Évaluation'.repeat(1000);
    const fiches = [{ ...base, id: 'f1', titre: 'Assise en bois' }, { ...base, id: 'f2', titre: titreEnorme }];
    await driver.executeScript("window.orvelPont.stockage.setItem('dnmade.fiches', arguments[0])", JSON.stringify(fiches));
    await entreesQuand(app, (e) => e['dnmade.fiches']);
    await driver.navigate().refresh();
    await driver.wait(until.elementLocated(By.css('#v-saved .liste-evaluations:not([aria-busy])')), 15_000);

    // The list: the title and deliverables columns never run into each other.
    await lisible(driver, 'mes-evaluations');
    await tailles(driver, async (taille) => {
      const [intitule, livrables] = await driver.executeScript(
        "const td = document.querySelectorAll('#v-saved tbody tr.rangee')[0].children; return [td[2], td[3]].map((c) => { const r = c.getBoundingClientRect(); return { d: r.right, g: r.left, debord: c.scrollWidth - c.clientWidth }; })");
      assert.ok(intitule.d <= livrables.g + 1 && intitule.debord <= 0 && livrables.debord <= 0, `${taille} ${JSON.stringify([intitule, livrables])}`);
      assert.equal(await driver.findElement(By.css('#v-saved tbody tr.rangee td:nth-child(4)')).getText(), 'Carnet de projet+2');
    });

    // Step 1 of the huge title: as wide as the window, the tabs in view, and "Enregistrer" saves.
    // Its row is taller than the window: opened from the keyboard.
    await driver.executeScript("document.querySelector('tr.rangee[data-id=\"f2\"]').focus()");
    await driver.actions().sendKeys(Key.ENTER).perform();
    const consignes = await driver.wait(until.elementLocated(By.css('#titre-etape-1 ~ fieldset textarea')), 5_000);
    assert.equal(await driver.findElement(By.css('.titre-fiche')).getAttribute('maxlength'), '200');
    await lisible(driver, 'etape-1', () => driver.executeScript('window.scrollTo(0, 0)'));
    await tailles(driver, async (taille) => {
      await driver.executeScript('window.scrollTo(0, 0)');
      const onglet = await driver.executeScript("const r = document.getElementById('t-prog').getBoundingClientRect(); return r.right <= innerWidth && r.left >= 0");
      assert.ok(onglet, `onglets hors de vue ${taille}`);
    });
    await consignes.sendKeys('Lire le cahier des charges');
    await cliquer(driver, 'Enregistrer');
    const sauvee = await entreesQuand(app, (e) => JSON.parse(e['dnmade.fiches']).find((f) => f.id === 'f2').consignes === 'Lire le cahier des charges');
    assert.equal(JSON.parse(sauvee['dnmade.fiches']).find((f) => f.id === 'f2').titre, titreEnorme);

    // Step 3: the help reads as a column, the chips stand beside the lines and above the buttons.
    await driver.executeScript('window.scrollTo(0, 0)');
    await driver.findElement(By.xpath('//ol[@class="barre-etapes"]//button[contains(., "Compétences")]')).click();
    await driver.wait(until.elementLocated(By.css('#titre-etape-2')), 5_000);
    await lisible(driver, 'etape-2');
    await driver.executeScript('window.scrollTo(0, 0)');
    await driver.findElement(By.xpath('//ol[@class="barre-etapes"]//button[contains(., "Formulation")]')).click();
    await driver.wait(until.elementLocated(By.css('.palette .puce-livrable')), 5_000);
    await tailles(driver, async (taille) => {
      await driver.executeScript('document.querySelector(".lignes-liste li:last-child").scrollIntoView({ block: "end" })');
      const m = await driver.executeScript(`const r = (s) => document.querySelector(s).getBoundingClientRect();
        return { aide: r('.palette .aide').width, puce: r('.palette .puces').bottom, rangee: r('.formulation-panneau > .rangee-boutons').top,
          h: innerHeight };`);
      assert.ok(m.aide > 150, `aide de ${m.aide} px (${taille})`);
      assert.ok(m.puce <= m.h && m.puce <= m.rangee, `pastilles hors de vue ou sur les boutons (${taille}) ${JSON.stringify(m)}`);
      await pasPlusLarge(driver, `étape 3 ${taille}`);
      await driver.executeScript('window.scrollTo(0, 0)');
      await verifierPage(driver, 'etape-3');
    });
    // A drag from the palette to the last line attaches the chip and selects no text.
    const puce = await driver.findElement(By.xpath('//div[@class="palette"]//span[normalize-space()="Maquette"]'));
    const derniere = await driver.findElement(By.css('.lignes-liste li:last-child'));
    await driver.actions().move({ origin: puce }).press().move({ origin: puce, x: 20, y: 10 })
      .move({ origin: derniere, x: 0, y: 0, duration: 300 }).move({ origin: derniere, x: 5, y: 5 }).release().perform();
    const apresGlisse = await entreesQuand(app, (e) => JSON.parse(e['dnmade.draft']).items[2].livrables.includes('Maquette'));
    assert.deepEqual(JSON.parse(apresGlisse['dnmade.draft']).items[0].livrables, []);
    assert.equal(await driver.executeScript('return String(getSelection())'), '');
    // Without dragging: the line's menu.
    const menu = await driver.findElement(By.css('select[aria-label="Associer un livrable à la ligne 1"]'));
    await menu.findElement(By.xpath('.//option[normalize-space()="Dossier"]')).click();
    await entreesQuand(app, (e) => JSON.parse(e['dnmade.draft']).items[0].livrables.includes('Dossier'));
    await cliquer(driver, "Enregistrer l'évaluation");

    // Step 4: the class graded from the keyboard alone, the focus always visible.
    await driver.findElement(By.css('.bouton-actions[data-id="f2"]')).click();
    await cliquer(driver, 'Évaluer les élèves');
    await driver.wait(until.elementLocated(By.css('.grille-promo')), 10_000);
    assert.ok(await driver.findElement(By.css('.barre-etapes')).isDisplayed());
    await driver.executeScript("document.querySelector('.grille-promo tbody th button').focus()");
    const focusVisible = () => driver.executeScript(
      "const e = document.activeElement; const s = getComputedStyle(e); return e.matches(':focus-visible') && s.outlineStyle !== 'none' && parseFloat(s.outlineWidth) >= 2");
    // Grading moves nothing in the grid: the rows keep their height and the columns their place.
    const geometrie = () => driver.executeScript(`const t = document.querySelector('.grille-promo');
      const cotes = (l) => [...l].map((e) => e.getBoundingClientRect()).map((r) => [Math.round(r.left), Math.round(r.height)]);
      return { rangees: cotes(t.querySelectorAll('tbody tr')), colonnes: cotes(t.querySelectorAll('thead th')) };`);
    const avantNotes = await geometrie();
    for (const niveaux of [['3', '4', '2'], ['1', '2', '4'], ['4', '4', '4']]) {
      await driver.actions().sendKeys(Key.TAB, Key.TAB).perform();
      for (const n of niveaux) {
        assert.equal(await driver.executeScript("return document.activeElement.getAttribute('role')"), 'slider');
        assert.ok(await focusVisible(), 'focus invisible sur une jauge');
        await driver.actions().sendKeys(n, Key.TAB).perform();
      }
      // Past "Restitué", to the next student's name.
      await driver.actions().sendKeys(Key.TAB).perform();
    }
    const notee = await entreesQuand(app, (e) => JSON.parse(e['dnmade.draft']).res?.s2?.n && Object.keys(JSON.parse(e['dnmade.draft']).res.s2.n).length === 3);
    const { res } = JSON.parse(notee['dnmade.draft']);
    assert.deepEqual(['s0', 's1', 's2'].map((s) => Object.values(res[s].n)), [[2, 3, 1], [0, 1, 3], [3, 3, 3]]);
    assert.equal(res.s0.p['one:C1.1'], 68);
    assert.deepEqual(await geometrie(), avantNotes);

    // "—" for a graded student: the record and the choice both say « Rendu ».
    await driver.executeScript("document.querySelector('select[aria-label=\"Rendu de Ana Bel\"]').focus()");
    await driver.actions().sendKeys(Key.ARROW_UP).perform();
    await driver.wait(until.elementLocated(By.xpath('//*[normalize-space()="Des niveaux sont saisis pour cet élève : il reste « Rendu »."]')), 5_000);
    assert.equal(await driver.executeScript("return document.querySelector('select[aria-label=\"Rendu de Ana Bel\"]').value"), 'rendu');

    // The grid clips what overflows it: whatever is cut off is reached through its bar, which moves it.
    await tailles(driver, async (taille) => {
      const etat = () => driver.executeScript(`const z = document.querySelector('.grille-defilement'), b = document.querySelector('.barre-defilement');
        return { coupe: z.scrollWidth - z.clientWidth, barre: !b.hidden && b.getBoundingClientRect().width > 0, zone: z.scrollLeft, gauche: b.scrollLeft };`);
      await driver.executeScript("document.querySelector('.grille-defilement').parentElement.style.maxWidth = '360px'");
      await driver.wait(async () => (await etat()).barre, 5_000, `barre absente pour une grille coupée (${taille})`);
      await driver.executeScript("const b = document.querySelector('.barre-defilement'); b.scrollLeft = b.scrollWidth");
      await driver.wait(async () => { const e = await etat(); return e.coupe > 0 && e.zone === e.coupe && e.gauche === e.zone; }, 5_000, `la barre ne déplace pas la grille (${taille})`);
      await driver.executeScript("const z = document.querySelector('.grille-defilement'); z.parentElement.style.maxWidth = ''; z.scrollLeft = 0");
      await driver.wait(async () => { const e = await etat(); return e.coupe > 0 ? e.barre : !e.barre; }, 5_000, `grille coupée sans barre, ou barre de trop (${taille})`);
    });
    // The student with the very long name, in the grid and in their sheet.
    await lisible(driver, 'etape-4-grille');
    await driver.findElement(By.xpath(`//table[contains(@class, "grille-promo")]//th//button[starts-with(normalize-space(), "Anne-Charlotte")]`)).click();
    await driver.wait(until.elementLocated(By.css('.fiche-eleve')), 5_000);
    await lisible(driver, 'etape-4-fiche');
    await cliquer(driver, "Enregistrer l'évaluation");

    // Progression, by promotion and for the long-named student.
    await driver.findElement(By.id('t-prog')).click();
    await driver.wait(until.elementLocated(By.css('#v-prog .progression .comp')), 10_000);
    // The students' levels follow the first frame: the screen is looked at once they are there.
    await driver.wait(async () => !(await driver.executeScript("return document.querySelector('#v-prog [aria-busy=\"true\"]')")), 10_000);
    await lisible(driver, 'progression');
    await driver.findElement(By.xpath('//div[contains(@class, "bascule-vue")]//button[normalize-space()="Élève"]')).click();
    const choix = await driver.wait(until.elementLocated(By.css('.champ-eleve select')), 5_000);
    await choix.findElement(By.xpath('.//option[starts-with(normalize-space(), "Anne-Charlotte")]')).click();
    await driver.wait(until.elementTextContains(driver.findElement(By.css('.nom-eleve')), 'Anne-Charlotte'), 5_000);
    await lisible(driver, 'progression-eleve');
  } finally {
    await app.fermer();
  }
});
