// What the screen tests share to get past the vault screens and to read the vault.
import assert from 'node:assert/strict';
import { By, until } from './bureau.mjs';

export const attendre = (ms) => new Promise((r) => setTimeout(r, ms));

/** The vault screen `nom` (creation, code, identite, deverrouillage…) once it is shown. */
export async function ecran(driver, nom) {
  return driver.wait(until.elementLocated(By.css(`.ecran-coffre form.ecran-${nom}`)), 15_000);
}

export async function remplirEtValider(formulaire, valeurs) {
  for (const [nom, valeur] of Object.entries(valeurs)) await formulaire.findElement(By.name(nom)).sendKeys(valeur);
  await formulaire.findElement(By.css('button[type="submit"]')).click();
}

/**
 * A first start: creates the vault, passes the recovery code, gives the identity Léa Martin, then
 * skips the first guided tour that starts by itself (unless `visite`, to follow it).
 */
export async function creerCoffre(driver, motDePasse, { visite = false } = {}) {
  await remplirEtValider(await ecran(driver, 'creation'), { motDePasse, confirmation: motDePasse });
  const code = await ecran(driver, 'code');
  await code.findElement(By.name('note')).click();
  await code.findElement(By.css('button[type="submit"]')).click();
  await remplirEtValider(await ecran(driver, 'identite'), { prenom: 'Léa', nomFamille: 'Martin' });
  await driver.wait(until.elementLocated(By.css('.parcours-bulle .parcours-passer')), 15_000);
  if (!visite) await passerBulle(driver);
}

/** Skips the tour on screen, if any: the bubble slides in, and a click while it moves can land on the veil, so click until it is gone. */
export async function passerBulle(driver) {
  await driver.wait(async () => {
    const passer = await driver.findElements(By.css('.parcours-bulle .parcours-passer'));
    if (passer.length === 0) return true;
    await passer[0].click().catch(() => {});
    return false;
  }, 15_000);
}

/** The vault's entry map once `condition` holds of it (the autosave runs 400 ms after a change). */
export async function entreesQuand(app, condition, essais = 80) {
  let dernier;
  for (let i = 0; i < essais; i++) {
    // A reload of the page (after a whole-map replacement) cuts a call short: ask again.
    dernier = await app.invoquer('lire_coffre').catch((e) => (/unload/.test(e.message) ? {} : Promise.reject(e)));
    if (dernier.resultat && condition(dernier.resultat)) return dernier.resultat;
    await attendre(100);
  }
  assert.fail(`coffre jamais dans l'état attendu : ${JSON.stringify(dernier).slice(0, 400)}`);
}

/** A school as a received vault holds it (referential, promotions, grading of students on), then a reload. */
export async function installerEcole(app, referentiel, promos) {
  await app.driver.executeScript(
    `const s = window.orvelPont.stockage;
     s.removeItem('dnmade.data');
     s.setItem('dnmade.ref', arguments[0]);
     s.setItem('dnmade.promos', arguments[1]);
     s.setItem('dnmade.modules', '{"eleves":true}');`,
    JSON.stringify(referentiel), JSON.stringify(promos));
  await entreesQuand(app, (e) => e['dnmade.promos'] && !e['dnmade.data']);
  await app.driver.navigate().refresh();
}
