// The direct-exchange dialogs driven in a real orvel window (WebDriver).
import { By } from '../outils/bureau.mjs';
import { choisir, dialogue } from '../outils/echange.mjs';

export async function choisirDirect(driver, titre, capture) {
  await choisir(driver, 'Échange en direct');
  const choix = await dialogue(driver, 'Échange en direct');
  if (capture) await capture();
  await (await choix.findElement(By.xpath(`.//button[.//strong[.="${titre}"]]`))).click();
}

/** The code in the code box (not the pasted one, read-only while it is being checked). */
export async function codeAffiche(driver) {
  let code = '';
  await driver.wait(async () => {
    code = await driver.executeScript("return document.querySelector('.dialogue-direct .echange-code textarea')?.value ?? ''");
    return code.startsWith('ORVEL-DIRECT:1:');
  }, 60_000);
  return code;
}

export async function coller(driver, racine, texte) {
  const zone = await racine.findElement(By.css('textarea:not([readonly])'));
  // Codes are long: set in one go, as a paste does.
  await driver.executeScript(
    `arguments[0].value = arguments[1]; arguments[0].dispatchEvent(new Event('input'));`,
    zone,
    texte,
  );
}

export const statut = async (racine) => (await racine.findElement(By.css('.echange-statut'))).getText();
