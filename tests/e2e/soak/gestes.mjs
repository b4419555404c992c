// The teacher's gestures of the soak, on the real window: school panes, settings, results and
// titles of an assessment, saving it, exports and tab changes. Each gesture finds its own way to
// its screen, so that any can follow any other, and after a restart.
import { readFile, stat } from 'node:fs/promises';
import { Key } from 'selenium-webdriver';
import { By, until } from '../outils/bureau.mjs';
import { entreesQuand, installerEcole } from '../outils/ecrans-coffre.mjs';
import { ajouterEnseignants, attendre, creerEspace, onglet, passerVisite, taperIci, volet } from '../bureau/etablissement-outils.mjs';
import { debutAnnee, elevesNommes, referentielObjet } from '../outils/ecole-type.mjs';

const referentiel = referentielObjet([
  ['C1.1', 'Utiliser les outils numériques', 1],
  ['C2.1', 'Conduire un projet', 2],
  ['C2.2', 'Présenter un projet', 2],
]);
const eleves = elevesNommes(['Ana Bel', 'Bo Li', 'Chloé Dumas', 'Dan Roy']);
const promos = [{ id: 'p1', debut: debutAnnee - 1, diplomeId: 'd0', liste: eleves }];
const MAITRISE = ['Insuffisant', 'Fragile', 'Satisfaisant', 'Très bonne maîtrise'];
const items = ['C1.1', 'C2.1', 'C2.2'].map((code) => ({ code, op: '', ecs: ['EC 11.2'], livrables: [] }));
const fiches = (nomPromo) =>
  ['Assise en frêne', 'Lampe de bureau'].map((titre, i) => ({
    id: `endu0${i}`, titre, semestre: 'S3', classes: [nomPromo], classe: nomPromo, date: `${debutAnnee}-10-0${i + 1}`,
    livrables: ['Carnet de projet'], items, ops: [], preset: 'maitrise', niveaux: MAITRISE, prof: 'Léa Martin', res: {},
  }));

export const idsFiches = ['endu00', 'endu01'];

/** The page is past the vault screens, its panels are wired and the first tour is skipped. */
export async function attendreEcrans(driver) {
  await driver.wait(async () => !(await driver.executeScript("return document.documentElement.classList.contains('coffre-ferme')")), 30_000);
  await driver.wait(async () => driver.executeScript('return typeof window.orvelPont?.projeterReferentiel === "function"'), 30_000);
  await passerVisite(driver);
}

/** A first start: the vault, a school with one promotion and two saved assessments, two teachers, own vocabulary. */
export async function preparer(app, motDePasse) {
  const { driver } = app;
  await creerEspace(driver, motDePasse);
  await installerEcole(app, referentiel, promos);
  await attendreEcrans(driver);
  const nommees = await entreesQuand(app, (e) => e['dnmade.promos'] && JSON.parse(e['dnmade.promos'])[0]?.nom && e['dnmade.data']);
  const nomPromo = JSON.parse(nommees['dnmade.promos'])[0].nom;
  await driver.executeScript("window.orvelPont.stockage.setItem('dnmade.fiches', arguments[0])", JSON.stringify(fiches(nomPromo)));
  await entreesQuand(app, (e) => e['dnmade.fiches']);
  await driver.navigate().refresh();
  await attendreEcrans(driver);

  await onglet(driver, 't-org');
  await ajouterEnseignants(driver, [['Ana', 'Ruiz'], ['Paul', 'Roy']]);
  await onglet(driver, 't-set');
  const vocabulaire = await driver.wait(until.elementLocated(By.css('.choix-vocabulaire')), 5_000);
  await vocabulaire.findElement(By.css('option[value="Autre…"]')).click();
  await taperIci(driver, 'Attendu');
}

/** Replaces the text of a field as a teacher does: select it all, type over it. */
async function remplacer(driver, champ, texte, ...suite) {
  await driver.executeScript('arguments[0].scrollIntoView({ block: "center" }); arguments[0].focus(); arguments[0].select()', champ);
  await champ.sendKeys(texte, ...suite);
}

/** A click where the element is, out from under the sticky header. */
async function cliquer(driver, element) {
  await driver.executeScript('arguments[0].scrollIntoView({ block: "center" })', element);
  await element.click();
}

const bouton = (driver, texte) => driver.wait(until.elementLocated(By.xpath(`//button[normalize-space()="${texte}"]`)), 5_000);
const visibles = async (elements) => {
  const r = [];
  for (const e of elements) if (await e.isDisplayed()) r.push(e);
  return r;
};

/** "Mes évaluations" showing the list, leaving the assessment open (and saving it when asked). */
async function liste(driver) {
  await onglet(driver, 't-saved');
  const retour = await driver.findElements(By.xpath('//button[normalize-space()="← Mes évaluations"]'));
  if (retour.length && (await retour[0].isDisplayed())) {
    await cliquer(driver, retour[0]);
    // Unsaved results or title: the window asks first, and the teacher saves.
    await driver.wait(async () => (await visibles(await driver.findElements(By.css('#v-saved .liste-evaluations:not([aria-busy]), .dialogue-quitter-brouillon')))).length > 0, 5_000);
    await degager(driver);
  }
  await driver.wait(async () => (await visibles(await driver.findElements(By.css('#v-saved .mes-evaluations-liste')))).length > 0, 5_000);
}

/** Whatever a previous gesture left open (the question about unsaved input, a dialog) is answered or closed. */
export async function degager(driver) {
  for (const b of await visibles(await driver.findElements(By.css('.dialogue-quitter-brouillon button.principal')))) await b.click();
  if ((await visibles(await driver.findElements(By.css('dialog[open], [role="dialog"]')))).length)
    await driver.actions().sendKeys(Key.ESCAPE).perform();
}

/** The grading grid of a saved assessment, opened from its actions unless it is already shown. */
async function grille(driver, h) {
  await onglet(driver, 't-saved');
  const deja = await visibles(await driver.findElements(By.css('.grille-promo')));
  if (deja.length && h.suivant() < 0.85) return deja[0];
  await liste(driver);
  await cliquer(driver, await driver.findElement(By.css(`.bouton-actions[data-id="${h.choisir(idsFiches)}"]`)));
  await cliquer(driver, await bouton(driver, 'Évaluer les élèves'));
  // Another assessment replaces the draft: unsaved input is asked about first.
  await driver.wait(async () => (await visibles(await driver.findElements(By.css('.grille-promo, .dialogue-quitter-brouillon')))).length > 0, 5_000);
  await degager(driver);
  return driver.wait(until.elementLocated(By.css('.grille-promo')), 5_000);
}

export const gestes = [
  {
    nom: 'enseignant',
    modifie: true,
    poids: 3,
    async faire({ driver, h }) {
      await onglet(driver, 't-org');
      await volet(driver, 'enseignants');
      const ligne = h.choisir(await driver.findElements(By.css('.panneau-enseignants .ligne[data-enseignant]')));
      await remplacer(driver, await ligne.findElement(By.css(h.suivant() < 0.5 ? '.prenom' : '.nom-famille')), h.texte(2, 12));
    },
  },
  {
    nom: 'livrable',
    modifie: true,
    poids: 2,
    async faire({ driver, h }) {
      await onglet(driver, 't-org');
      await volet(driver, 'livrables');
      const ligne = h.choisir(await driver.findElements(By.css('.panneau-livrables .ligne[data-livrable]')));
      await remplacer(driver, await ligne.findElement(By.css('.nature')), h.texte(3, 10));
    },
  },
  {
    nom: 'niveaux',
    poids: 2,
    async faire({ driver, h }) {
      await onglet(driver, 't-set');
      const niveaux = Array.from({ length: h.entier(2, 5) }, () => h.texte(3, 9));
      await remplacer(driver, await driver.wait(until.elementLocated(By.css('.niveaux-libres')), 5_000), niveaux.join(' / '), Key.TAB);
    },
  },
  {
    nom: 'vocabulaire',
    modifie: true,
    poids: 2,
    async faire({ driver, h }) {
      await onglet(driver, 't-set');
      await remplacer(driver, await driver.wait(until.elementLocated(By.css('.nom-personnalise')), 5_000), h.texte(3, 12));
    },
  },
  {
    nom: 'résultat',
    modifie: true,
    poids: 6,
    async faire({ driver, h }) {
      const table = await grille(driver, h);
      const jauge = h.choisir(await table.findElements(By.css('[role="slider"]')));
      await driver.executeScript('arguments[0].scrollIntoView({ block: "center" })', jauge);
      const { width } = await jauge.getRect();
      await driver.actions().move({ origin: jauge, x: Math.round(width * (h.suivant() - 0.5) * 0.9), y: 0 }).click().perform();
    },
  },
  {
    nom: 'titre',
    poids: 2,
    async faire({ driver, h }) {
      await onglet(driver, 't-saved');
      if (!(await visibles(await driver.findElements(By.css('.assistant')))).length) {
        await liste(driver);
        await cliquer(driver, await driver.findElement(By.css(`tr.rangee[data-id="${h.choisir(idsFiches)}"] td:nth-child(3)`)));
      }
      // The wizard opens at the step last shown; the steps bar is there up to step 3.
      const formulation = await visibles(await driver.findElements(By.xpath('//button[normalize-space()="← Formulation"]')));
      if (formulation.length) await cliquer(driver, formulation[0]);
      await cliquer(driver, await driver.wait(until.elementLocated(By.css('.barre-etapes li:first-child button')), 5_000));
      const titre = await driver.wait(until.elementLocated(By.css('.titre-fiche')), 5_000);
      await remplacer(driver, titre, `${h.choisir(['Assise', 'Lampe', 'Tabouret', 'Étagère'])} ${h.texte(3, 10)}`);
    },
  },
  {
    nom: 'enregistrer l’évaluation',
    poids: 2,
    async faire({ driver }) {
      const boutons = await visibles(await driver.findElements(By.xpath('//button[normalize-space()="Enregistrer l\'évaluation"]')));
      if (!boutons.length) return;
      await cliquer(driver, boutons[0]);
    },
  },
  {
    nom: 'onglet',
    poids: 3,
    async faire({ driver, h }) {
      await onglet(driver, h.choisir(['t-saved', 't-prog', 't-ref', 't-org', 't-set']));
    },
  },
  {
    nom: 'export',
    poids: 1,
    async faire({ driver, h, exporte }) {
      await liste(driver);
      const id = h.choisir(idsFiches);
      await cliquer(driver, await driver.findElement(By.css(`.bouton-actions[data-id="${id}"]`)));
      const format = h.choisir(['xlsx', 'ods']);
      const avant = Date.now();
      await (await driver.wait(until.elementLocated(By.css(`[role="dialog"] button[data-format="${format}"][data-mode="eval"]`)), 5_000)).click();
      await driver.wait(until.elementLocated(By.xpath('//*[starts-with(normalize-space(), "Fichier enregistré : ")]')), 20_000);
      await exporte(avant);
    },
  },
];

/** The exported file the scripted dialog pointed at: written after `avant`, a zip archive. */
export async function verifierExport(chemin, avant) {
  const infos = await stat(chemin);
  if (infos.mtimeMs < avant - 1000) throw new Error(`export non écrit : ${chemin}`);
  const octets = await readFile(chemin);
  if (octets.subarray(0, 2).toString() !== 'PK') throw new Error(`export illisible : ${chemin}`);
}

export { attendre };
