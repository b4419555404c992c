import assert from 'node:assert/strict';
import { mkdtemp, rm, stat } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { By, ouvrirOrvel, until } from '../outils/bureau.mjs';
import { creerCoffre, ecran, entreesQuand, remplirEtValider } from '../outils/ecrans-coffre.mjs';

const xpathTexte = (texte) => `"${texte}"`;

async function attendreApplication(driver) {
  await driver.wait(async () => !(await driver.executeScript("return document.documentElement.classList.contains('coffre-ferme')")), 20_000);
}

/** The open dialog titled `titre`. */
async function dialogue(driver, titre) {
  return driver.wait(
    until.elementLocated(By.xpath(`//div[@role="dialog"][.//h2[.=${xpathTexte(titre)}]]`)),
    15_000,
  );
}

async function bouton(racine, texte) {
  return racine.findElement(By.xpath(`.//button[normalize-space(.)=${xpathTexte(texte)}]`));
}

async function choisir(driver, titre) {
  await driver.findElement(By.id('bouton-echange')).click();
  const choix = await dialogue(driver, "Échanger avec d'autres enseignants");
  await (await choix.findElement(By.xpath(`.//button[.//strong[starts-with(normalize-space(.), ${xpathTexte(titre)})]]`))).click();
}

/** Screenshots of what is on screen at both window sizes the application is used at. */
async function capturer(app, nom) {
  for (const [largeur, hauteur] of [[1280, 800], [900, 600]]) {
    await app.driver.manage().window().setRect({ width: largeur, height: hauteur });
    await new Promise((r) => setTimeout(r, 300));
    await app.capture(`${nom}-${largeur}x${hauteur}`);
  }
}

async function ferme(driver, titre) {
  await driver.wait(async () => (await driver.findElements(By.xpath(`//div[@role="dialog"][.//h2[.=${xpathTexte(titre)}]]`))).length === 0, 15_000);
}

test('changer d’ordinateur : le fichier de transfert, installé dans un dossier neuf, s’ouvre avec le même mot de passe', async () => {
  const dossier = await mkdtemp(join(tmpdir(), 'orvel-transfert-'));
  const fichier = join(dossier, 'mes-donnees-orvel.orvel');
  const ancien = await ouvrirOrvel({ dialogues: ['', fichier] });
  try {
    const { driver } = ancien;
    await creerCoffre(driver, 'cheval-agrafe');
    await attendreApplication(driver);
    const echange = await driver.findElement(By.id('bouton-echange'));
    assert.equal(await echange.getAttribute('title'), 'Vous êtes identifié·e comme Léa Martin');

    await choisir(driver, "Changer d'ordinateur");
    const transfert = await dialogue(driver, "Changer d'ordinateur");
    await capturer(ancien, 'echange-transfert');
    // A cancelled save dialog keeps the dialog open.
    await (await bouton(transfert, 'Créer le fichier de transfert')).click();
    await driver.wait(async () => (await ancien.lireJournal('dialogues.jsonl')).length === 1, 10_000);
    await driver.wait(async () => (await bouton(transfert, 'Créer le fichier de transfert')).isEnabled(), 10_000);
    assert.equal((await ancien.lireJournal('dialogues.jsonl'))[0].nomPropose, 'mes-donnees-orvel.orvel');

    // A change made just before: the export waits until it is saved.
    await driver.executeScript("orvelPont.stockage.setItem('dnmade.derniere', 'juste avant')");
    await (await bouton(transfert, 'Créer le fichier de transfert')).click();
    await ferme(driver, "Changer d'ordinateur");
    assert.ok((await stat(fichier)).size > 0);
  } finally {
    await ancien.fermer();
  }

  const nouveau = await ouvrirOrvel({ dialogues: [fichier] });
  try {
    const { driver } = nouveau;
    const creation = await ecran(driver, 'creation');
    await (await bouton(creation, "J'ai déjà mes données sur un autre ordinateur")).click();
    await remplirEtValider(await ecran(driver, 'deverrouillage'), { motDePasse: 'cheval-agrafe' });
    await attendreApplication(driver);
    const entrees = await entreesQuand(nouveau, (e) => 'orvel.identite' in e);
    assert.equal(entrees['dnmade.derniere'], 'juste avant');
    assert.equal(JSON.parse(entrees['orvel.identite']).nom, 'Léa Martin');
  } finally {
    await nouveau.fermer();
    await rm(dossier, { recursive: true, force: true });
  }
});
