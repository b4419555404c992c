import assert from 'node:assert/strict';
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { passerVisite } from './etablissement-outils.mjs';
import { By, demanderFermetureFenetre, ouvrirOrvel, until } from '../outils/bureau.mjs';
import { lancerCommandes } from '../outils/navigateur.mjs';

const messages = {
  tropCourt: 'Le mot de passe doit compter au moins 8 caractères.',
  different: 'Les deux saisies du mot de passe ne sont pas identiques.',
  refuse: 'Mot de passe ou code de secours incorrect.',
  disque: "Impossible de lire ou d'écrire sur le disque. Vérifiez l'espace libre et réessayez.",
};
const attendre = (ms) => new Promise((r) => setTimeout(r, ms));

async function ecran(driver, nom) {
  return driver.wait(until.elementLocated(By.css(`.ecran-coffre form.ecran-${nom}`)), 15_000);
}

async function saisir(formulaire, valeurs) {
  for (const [nom, valeur] of Object.entries(valeurs)) {
    const champ = await formulaire.findElement(By.name(nom));
    await champ.clear();
    await champ.sendKeys(valeur);
  }
}

async function soumettre(formulaire) {
  await formulaire.findElement(By.css('button[type="submit"]')).click();
}

async function ligneErreur(driver, attendu) {
  const ligne = await driver.wait(until.elementLocated(By.css('.coffre-erreur:not([hidden])')), 10_000);
  await driver.wait(until.elementTextIs(ligne, attendu), 10_000);
}

async function attendreApplication(driver) {
  await driver.wait(async () => !(await driver.executeScript("return document.documentElement.classList.contains('coffre-ferme')")), 15_000);
  assert.equal((await driver.findElements(By.css('.ecran-coffre'))).length, 0);
  assert.ok(await driver.findElement(By.id('t-saved')).isDisplayed(), 'les onglets se voient');
}

/** The vault's entry map through the page's bridge, once `condition` holds (autosave is 400 ms away). */
async function entreesQuand(app, condition = () => true) {
  let dernier;
  for (let i = 0; i < 50; i++) {
    dernier = await app.invoquer('lire_coffre');
    if (dernier.resultat && condition(dernier.resultat)) return dernier.resultat;
    await attendre(100);
  }
  assert.fail(`coffre jamais dans l'état attendu : ${JSON.stringify(dernier)}`);
}

/** Creation up to the application; answers the recovery code. */
async function creerEspace(app, motDePasse, prenom = 'Léa', nom = 'Martin') {
  const { driver } = app;
  const creation = await ecran(driver, 'creation');
  await saisir(creation, { motDePasse, confirmation: motDePasse });
  await soumettre(creation);
  const code = await (await ecran(driver, 'code')).findElement(By.css('.coffre-code')).getText();
  const formulaire = await ecran(driver, 'code');
  await formulaire.findElement(By.name('note')).click();
  await soumettre(formulaire);
  const identite = await ecran(driver, 'identite');
  await saisir(identite, { prenom, nomFamille: nom });
  await soumettre(identite);
  await attendreApplication(driver);
  return code;
}

async function ouvrirCoffreHorsLigne(donnees, motDePasse) {
  const hote = await lancerCommandes({ donnees });
  try {
    return await hote.envoyer({ commande: 'ouvrir_coffre', arguments: { motDePasse } });
  } finally {
    await hote.fermer();
  }
}

test('création, code de secours, identité ; puis mot de passe, rechargement et code oublié', async () => {
  const app = await ouvrirOrvel();
  const { donnees } = app;
  let code;
  try {
    const { driver } = app;
    const creation = await ecran(driver, 'creation');
    assert.equal(await driver.switchTo().activeElement().getAttribute('name'), 'motDePasse');
    assert.equal(await driver.findElement(By.css('.coffre-erreur')).isDisplayed(), false);

    await saisir(creation, { motDePasse: 'court', confirmation: 'autre' });
    await soumettre(creation);
    await ligneErreur(driver, messages.tropCourt);
    await saisir(creation, { motDePasse: 'cheval-agrafe', confirmation: 'cheval-agrafe ' });
    await soumettre(creation);
    await ligneErreur(driver, messages.different);
    await saisir(creation, { confirmation: 'cheval-agrafe' });
    await soumettre(creation);

    const ecranCode = await ecran(driver, 'code');
    code = await ecranCode.findElement(By.css('.coffre-code')).getText();
    assert.match(code, /^[A-Z0-9]{5}(-[A-Z0-9]{5}){3}$/);
    await soumettre(ecranCode); // not ticked: the form stays
    await attendre(500);
    assert.equal((await driver.findElements(By.css('form.ecran-code'))).length, 1);
    await ecranCode.findElement(By.name('note')).click();
    await soumettre(ecranCode);

    const identite = await ecran(driver, 'identite');
    assert.equal(await driver.executeScript("return document.documentElement.classList.contains('coffre-ferme')"), true);
    await saisir(identite, { prenom: '   ', nomFamille: 'Martin' });
    await soumettre(identite);
    await ligneErreur(driver, 'Indiquez votre prénom et votre nom pour continuer.');
    await saisir(identite, { prenom: '<b>Léa</b>', nomFamille: ' Martin ' });
    await soumettre(identite);
    await attendreApplication(driver);
    await passerVisite(driver);

    const entrees = await entreesQuand(app, (e) => 'orvel.identite' in e);
    const enregistree = JSON.parse(entrees['orvel.identite']);
    assert.deepEqual(Object.keys(enregistree), ['id', 'nom', 'prenom', 'nomFamille']);
    assert.match(enregistree.id, /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    assert.equal(enregistree.nom, '<b>Léa</b> Martin');

    // "Mon compte": the markup name is shown as typed, never as markup; renaming keeps the id.
    await driver.findElement(By.id('bouton-compte')).click();
    const dialogue = await driver.wait(until.elementLocated(By.css('[role="dialog"][aria-modal="true"]')), 5000);
    assert.equal(await dialogue.findElement(By.name('prenom')).getAttribute('value'), '<b>Léa</b>');
    assert.equal((await dialogue.findElements(By.css('.dialogue-corps b'))).length, 0);
    await saisir(dialogue, { prenom: '  Léa   Anne ', nomFamille: '<i>Martin</i>' });
    await dialogue.findElement(By.xpath(".//button[.='Enregistrer le nom']")).click();
    await driver.wait(until.elementLocated(By.xpath("//p[starts-with(., 'Enregistré : ')]")), 5000);
    assert.equal(
      await dialogue.findElement(By.xpath(".//p[starts-with(., 'Enregistré : ')]")).getText(),
      'Enregistré : Léa Anne <i>Martin</i>. Ce nom accompagnera vos prochaines modifications et vos prochains envois.',
    );
    assert.equal(await dialogue.findElement(By.name('prenom')).getAttribute('value'), 'Léa Anne');
    await driver.switchTo().activeElement().sendKeys('\uE00C'); // Escape
    await driver.wait(async () => (await driver.findElements(By.css('[role="dialog"]'))).length === 0, 5000);
    assert.equal(await driver.switchTo().activeElement().getAttribute('id'), 'bouton-compte');
    const renomme = await entreesQuand(app, (e) => JSON.parse(e['orvel.identite']).nom === 'Léa Anne <i>Martin</i>');
    assert.equal(JSON.parse(renomme['orvel.identite']).id, enregistree.id);
  } finally {
    await app.fermer({ garderDonnees: true });
  }

  const deux = await ouvrirOrvel({ donnees });
  try {
    const { driver } = deux;
    const deverrouillage = await ecran(driver, 'deverrouillage');
    await saisir(deverrouillage, { motDePasse: 'pas-le-bon' });
    await soumettre(deverrouillage);
    await ligneErreur(driver, messages.refuse);
    assert.equal(await deverrouillage.findElement(By.name('motDePasse')).getAttribute('value'), 'pas-le-bon');
    await saisir(deverrouillage, { motDePasse: 'cheval-agrafe' });
    await soumettre(deverrouillage);
    await attendreApplication(driver);
    // A reload finds the vault open: no screen, no password.
    await driver.navigate().refresh();
    await driver.wait(until.elementLocated(By.css('#bouton-compte:not([hidden])')), 15_000);
    await attendreApplication(driver);
  } finally {
    await deux.fermer({ garderDonnees: true });
  }

  const trois = await ouvrirOrvel({ donnees });
  try {
    const { driver } = trois;
    await (await ecran(driver, 'deverrouillage')).findElement(By.xpath(".//button[.='Mot de passe oublié ?']")).click();
    const oubli = await ecran(driver, 'oubli');
    await saisir(oubli, { codeSecours: code.replaceAll('-', '').toLowerCase(), nouveauMotDePasse: 'nouveau-secret', confirmation: 'nouveau-secret' });
    await soumettre(oubli);
    await attendreApplication(driver);
  } finally {
    await trois.fermer({ garderDonnees: true });
  }

  try {
    const ouvert = await ouvrirCoffreHorsLigne(donnees, 'nouveau-secret');
    assert.equal(JSON.parse(ouvert.resultat['orvel.identite']).nom, 'Léa Anne <i>Martin</i>');
    assert.deepEqual(await ouvrirCoffreHorsLigne(donnees, 'cheval-agrafe'), { id: 1, rejet: 'acces-refuse' });
  } finally {
    await rm(donnees, { recursive: true, force: true });
  }
});

test('reprendre des données : annuler laisse l’écran tel quel, un fichier de transfert mène au déverrouillage', async () => {
  // A transfer file made by another installation.
  const ailleurs = await mkdtemp(join(tmpdir(), 'orvel-ailleurs-'));
  const fichier = join(ailleurs, 'mes-donnees-orvel.orvel');
  await writeFile(join(ailleurs, 'dialogues.txt'), fichier + '\n');
  const autre = await lancerCommandes({ donnees: ailleurs, variables: { ORVEL_DIALOGUES: join(ailleurs, 'dialogues.txt') } });
  const identite = JSON.stringify({ id: '6f1d3c2e-5b4a-4c3d-8e2f-1a0b9c8d7e6f', nom: 'Paul Durand', prenom: 'Paul', nomFamille: 'Durand' });
  try {
    assert.ok((await autre.envoyer({ commande: 'creer_coffre', arguments: { motDePasse: 'ordinateur-1' } })).resultat);
    assert.deepEqual((await autre.envoyer({ commande: 'enregistrer_coffre', arguments: { entrees: { 'orvel.identite': identite } } })).resultat, null);
    assert.deepEqual((await autre.envoyer({ commande: 'exporter_coffre', arguments: {} })).resultat, true);
  } finally {
    await autre.fermer();
  }

  const app = await ouvrirOrvel({ dialogues: ['', fichier] });
  try {
    const { driver } = app;
    const creation = await ecran(driver, 'creation');
    await saisir(creation, { motDePasse: 'tapé-avant' });
    const lien = await creation.findElement(By.xpath(".//button[.=\"J'ai déjà mes données sur un autre ordinateur\"]"));
    await lien.click();
    await driver.wait(async () => (await app.lireJournal('dialogues.jsonl')).length === 1, 10_000);
    await attendre(300);
    assert.equal(await creation.findElement(By.name('motDePasse')).getAttribute('value'), 'tapé-avant');
    assert.equal(await creation.findElement(By.css('.coffre-erreur')).isDisplayed(), false);

    await lien.click();
    const deverrouillage = await ecran(driver, 'deverrouillage');
    assert.equal((await app.lireJournal('dialogues.jsonl')).length, 2);
    await saisir(deverrouillage, { motDePasse: 'ordinateur-1' });
    await soumettre(deverrouillage);
    await attendreApplication(driver); // the identity came along: no "Qui êtes-vous ?"
    const entrees = await entreesQuand(app);
    assert.equal(entrees['orvel.identite'], identite);
  } finally {
    await app.fermer();
    await rm(ailleurs, { recursive: true, force: true });
  }
});

test('un enregistrement en échec montre le bandeau jusqu’au suivant ; fermer la fenêtre enregistre', async () => {
  const app = await ouvrirOrvel();
  const { donnees, dossierCoffre } = app;
  try {
    const { driver } = app;
    await creerEspace(app, 'cheval-agrafe');
    await entreesQuand(app, (e) => 'orvel.identite' in e);

    // A folder where the temporary vault file goes: writing fails, also as root.
    const bloquant = join(dossierCoffre, 'coffre.orvel.provisoire');
    await mkdir(bloquant, { recursive: true });
    await writeFile(join(bloquant, 'occupe'), '');
    await driver.executeScript("orvelPont.stockage.setItem('dnmade.essai', 'un')");
    const bandeau = await driver.wait(until.elementLocated(By.css('.bandeau-enregistrement[role="alert"]')), 10_000);
    assert.equal(await bandeau.getText(), 'Vos dernières modifications ne sont pas enregistrées. ' + messages.disque);

    await rm(bloquant, { recursive: true });
    await driver.executeScript("orvelPont.stockage.setItem('dnmade.essai2', 'deux')");
    // Counted in the page: the banner may go between finding it and taking its handle.
    await driver.wait(() => driver.executeScript("return document.querySelectorAll('.bandeau-enregistrement').length === 0"), 10_000);
    const entrees = await entreesQuand(app);
    assert.equal(entrees['dnmade.essai'], 'un');
    assert.equal(entrees['dnmade.essai2'], 'deux');

    // Closing right after a change: the close waits for the save.
    await driver.executeScript("orvelPont.stockage.setItem('dnmade.fermeture', 'gardé')");
    await demanderFermetureFenetre(app);
  } finally {
    await app.fermer({ garderDonnees: true });
  }
  try {
    const ouvert = await ouvrirCoffreHorsLigne(donnees, 'cheval-agrafe');
    assert.equal(ouvert.resultat['dnmade.fermeture'], 'gardé');
  } finally {
    await rm(donnees, { recursive: true, force: true });
  }
});
