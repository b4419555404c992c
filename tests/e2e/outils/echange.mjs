// What the exchange tests share: the dialogs by title, their buttons, a sender's school.
import { By, until } from './bureau.mjs';
import { entreesQuand } from './ecrans-coffre.mjs';

export const xpathTexte = (texte) => `"${texte}"`;

export async function attendreApplication(driver) {
  await driver.wait(async () => !(await driver.executeScript("return document.documentElement.classList.contains('coffre-ferme')")), 20_000);
}

/** The open dialog titled `titre`. */
export async function dialogue(driver, titre) {
  return driver.wait(
    until.elementLocated(By.xpath(`//div[@role="dialog"][.//h2[.=${xpathTexte(titre)}]]`)),
    15_000,
  );
}

export async function bouton(racine, texte) {
  return racine.findElement(By.xpath(`.//button[normalize-space(.)=${xpathTexte(texte)}]`));
}

/** Clicks once nothing covers the element: the page may still be laying itself out after a start. */
export async function cliquerQuandLibre(driver, localisateur) {
  await driver.wait(async () => {
    try {
      await driver.findElement(localisateur).click();
      return true;
    } catch (e) {
      if (['ElementClickInterceptedError', 'ElementNotInteractableError', 'StaleElementReferenceError', 'NoSuchElementError'].includes(e.name)) return false;
      throw e;
    }
  }, 15_000);
}

export async function choisir(driver, titre, capture) {
  await cliquerQuandLibre(driver, By.id('bouton-echange'));
  const choix = await dialogue(driver, "Échanger avec d'autres enseignants");
  if (capture) await capture();
  await (await choix.findElement(By.xpath(`.//button[.//strong[starts-with(normalize-space(.), ${xpathTexte(titre)})]]`))).click();
}

/** Screenshots of what is on screen at both window sizes the application is used at. */
export async function capturer(app, nom) {
  for (const [largeur, hauteur] of [[1280, 800], [900, 600]]) {
    await app.driver.manage().window().setRect({ width: largeur, height: hauteur });
    await new Promise((r) => setTimeout(r, 300));
    await app.capture(`${nom}-${largeur}x${hauteur}`);
  }
}

export async function ferme(driver, titre) {
  await driver.wait(async () => {
    try {
      return (await driver.findElements(By.xpath(`//div[@role="dialog"][.//h2[.=${xpathTexte(titre)}]]`))).length === 0;
    } catch (e) {
      // The dialog's nodes may go while the engine walks them: look again.
      if (e.name === 'StaleElementReferenceError') return false;
      throw e;
    }
  }, 15_000);
}

// The sender's school: one referential in force, one promotion of two students, one assessment with results.
const structure = {
  ues: [{ id: 'u1', sems: ['S1', 'S2'] }],
  ecs: [{ id: 'e1', ueId: 'u1', sems: ['S1'], ects: '3', codes: { 1: 'EC 1.1' } }],
  blocs: [{ id: 'b1' }],
  competences: [
    { id: 'c1', bloc: '1', ecs: [{ id: 'e1', sems: [] }] },
    { id: 'c2', bloc: '1', ecs: [{ id: 'e1', sems: ['S1'] }] },
  ],
};
export const ecole = {
  'dnmade.data': {
    diplomes: [{ id: 'dO', nom: 'DN MADE', mention: 'Objet', code: 'DNO', duree: 3 }],
    activeDiplome: 'dO',
    dico: {
      ues: [{ id: 'u1', nom: 'UE Ateliers', code: 'UE 3', couleur: '#79A9D3' }],
      ecs: [{ id: 'e1', nom: 'Atelier', couleur: '#F0BB39' }],
      blocs: [{ id: 'b1', num: '1', nom: 'Créer' }],
      competences: [
        { id: 'c1', code: 'C1.1', libelle: 'Concevoir' },
        { id: 'c2', code: 'C1.2', libelle: 'Réaliser' },
      ],
    },
    refs: { dO: structure },
    versions: { dO: [{ id: 'v1', date: '2025-09-01', note: '', snap: structure }] },
    valide: { dO: 'v1' },
    niveaux: [{ annee: 1, code: '', label: 'Initié', semestres: ['S1', 'S2'] }],
    blocTint: '#D1F1DA',
    livrables: [],
    enseignants: [],
    ecv2: true,
    nvv2: true,
  },
  'dnmade.promos': [
    {
      id: 'p1',
      nom: 'DNO-2025-2028',
      debut: 2025,
      diplomeId: 'dO',
      liste: [
        { id: 's1', prenom: 'Zoé', nomFam: 'Girard', nom: 'Zoé Girard' },
        { id: 's2', prenom: 'Hugo', nomFam: 'Lenoir', nom: 'Hugo Lenoir' },
      ],
      eleves: 'Zoé Girard\nHugo Lenoir',
    },
  ],
  'dnmade.fiches': [
    {
      id: 'f1',
      titre: 'Affiche <b>A2</b>',
      consignes: 'Une affiche.',
      semestre: 'S1',
      classes: ['DNO-2025-2028'],
      promoId: 'p1',
      preset: 'maitrise',
      items: [{ k: 'one:C1.1', crit: 'Lisible' }],
      res: { s1: { 'one:C1.1': { pos: 80 } }, s2: { 'one:C1.1': { pos: 40 } } },
    },
    { id: 'f2', titre: 'Carnet de recherche', semestre: 'S2', classes: [] },
  ],
};

export async function installer(app, cles) {
  await app.driver.executeScript(
    `const s = window.orvelPont.stockage;
     for (const [cle, valeur] of Object.entries(arguments[0])) s.setItem(cle, JSON.stringify(valeur));`,
    cles,
  );
  await entreesQuand(app, (e) => Object.entries(cles).every(([k, v]) => e[k] === JSON.stringify(v)));
  await app.driver.navigate().refresh();
  await attendreApplication(app.driver);
}

export async function cocherLigne(racine, texte) {
  await (await racine.findElement(By.xpath(`.//li[contains(normalize-space(.), ${xpathTexte(texte)})]//input[@type="checkbox"]`))).click();
}

export async function ligneMessage(racine) {
  const ligne = await racine.findElement(By.css('.message'));
  await racine.getDriver().wait(async () => (await ligne.getText()) !== '', 10_000);
  return ligne.getText();
}

