// What the school and settings tests share: getting past the vault screens, reading the vault,
// and a few gestures on the tabs.
import assert from 'node:assert/strict';
import { By, until } from '../outils/bureau.mjs';
import { attendre, creerCoffre, ecran, passerBulle, remplirEtValider } from '../outils/ecrans-coffre.mjs';

export { attendre };

async function attendreEcrans(driver) {
  await driver.wait(async () => !(await driver.executeScript("return document.documentElement.classList.contains('coffre-ferme')")), 15_000);
  await driver.wait(async () => driver.executeScript('return typeof window.orvelPont?.projeterReferentiel === "function"'), 15_000);
  await passerVisite(driver);
}

/** The panels are wired once the tours are; the first tour, started by itself, is skipped. */
export async function passerVisite(driver) {
  await driver.wait(async () => driver.executeScript("return document.documentElement.classList.contains('visites-guidees')"), 15_000);
  await passerBulle(driver);
}

export async function creerEspace(driver, motDePasse) {
  await creerCoffre(driver, motDePasse);
  await attendreEcrans(driver);
}

export async function deverrouiller(driver, motDePasse) {
  await remplirEtValider(await ecran(driver, 'deverrouillage'), { motDePasse });
  await attendreEcrans(driver);
}

/** Writes entries through the page's store, waits until the vault holds them, and reloads the screens. */
export async function semer(app, entrees) {
  await app.driver.executeScript(
    'for (const [k, v] of Object.entries(arguments[0])) window.orvelPont.stockage.setItem(k, JSON.stringify(v));',
    entrees,
  );
  await coffreQuand(app, (e) => Object.keys(entrees).every((k) => e[k] === JSON.stringify(entrees[k])));
  await app.driver.navigate().refresh();
  await attendreEcrans(app.driver);
}

/** The vault's entries, parsed, once `condition` holds (the autosave is 400 ms away). */
export async function coffreQuand(app, condition = () => true) {
  let dernier;
  for (let i = 0; i < 60; i++) {
    // A reload of the page (after a whole-map replacement) cuts a call short: ask again.
    dernier = (await app.invoquer('lire_coffre').catch((e) => (/unload/.test(e.message) ? {} : Promise.reject(e)))).resultat;
    if (dernier && condition(dernier)) return dernier;
    await attendre(100);
  }
  assert.fail(`coffre jamais dans l'état attendu : ${JSON.stringify(dernier)?.slice(0, 2000)}`);
}

export const lu = (entrees, cle) => JSON.parse(entrees[cle] ?? 'null');

export async function onglet(driver, id) {
  await driver.findElement(By.id(id)).click();
}

export async function volet(driver, cle) {
  // The pane buttons sit at the top, under the sticky header once the page has scrolled.
  await driver.executeScript('window.scrollTo(0, 0)');
  await driver.findElement(By.css(`.volets button[data-volet="${cle}"]`)).click();
}

/** Adds teachers in the "Enseignants" pane as a teacher does: "+", the first name typed where the focus lands, then the family name. */
export async function ajouterEnseignants(driver, noms) {
  await volet(driver, 'enseignants');
  for (const [prenom, nom] of noms) {
    await driver.findElement(By.css('.panneau-enseignants .ajouter')).click();
    await taperIci(driver, prenom);
    const lignes = await driver.findElements(By.css('.panneau-enseignants .ligne[data-enseignant]'));
    await lignes.at(-1).findElement(By.css('.nom-famille')).sendKeys(nom);
  }
}

/** Types into the element that has the focus, as the keyboard would. */
export async function taperIci(driver, texte) {
  await driver.switchTo().activeElement().sendKeys(texte);
}

export async function messageAffiche(driver, texte) {
  await driver.wait(async () => {
    const boites = await driver.findElements(By.css('.message-bref'));
    for (const b of boites) if ((await b.getText()).includes(texte)) return true;
    return false;
  }, 5_000, `message « ${texte} » jamais affiché`);
}

export async function choisir(select, valeur) {
  await select.findElement(By.css(`option[value="${valeur}"]`)).click();
}

/** The page is no wider than the window: nothing typed, however long, widens it. */
export async function sansDebordement(driver, ou) {
  const [page, fenetre] = await driver.executeScript('const d = document.documentElement; return [d.scrollWidth, d.clientWidth]');
  assert.ok(page <= fenetre, `${ou} : la page fait ${page} px de large pour une fenêtre de ${fenetre} px`);
}

/** The reason shown beside a field, once it shows. */
export async function raisonDuChamp(champ) {
  const raison = await champ.findElement(By.xpath('following-sibling::span[contains(@class, "erreur-champ")]'));
  await champ.getDriver().wait(until.elementIsVisible(raison), 5_000, 'aucune raison affichée près du champ');
  return raison.getText();
}

/** The welcome panel of a school without referential gives the panes their room back, as the teacher would. */
export async function masquerAccueil(driver) {
  for (const b of await driver.findElements(By.xpath('//button[normalize-space()="Masquer"]'))) if (await b.isDisplayed()) await b.click();
}
