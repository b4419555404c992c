import assert from 'node:assert/strict';
import { mkdtemp, readFile, rm, stat } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { By, ouvrirOrvel } from '../outils/bureau.mjs';
import { creerCoffre, ecran, entreesQuand, remplirEtValider } from '../outils/ecrans-coffre.mjs';
import { attendreApplication, bouton, capturer, choisir, cocherLigne, dialogue, ecole, ferme, installer, ligneMessage } from '../outils/echange.mjs';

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

    await choisir(driver, "Changer d'ordinateur", () => capturer(ancien, 'echange-choix'));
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

test('échange par fichier : envoi simple puis protégé avec élèves, réception dans un coffre neuf', async () => {
  const dossier = await mkdtemp(join(tmpdir(), 'orvel-echange-'));
  const simple = join(dossier, 'evaluations.orvel');
  const protege = join(dossier, 'evaluations-eleves.orvel');
  const expediteur = await ouvrirOrvel({ dialogues: [simple, protege] });
  try {
    const { driver } = expediteur;
    await creerCoffre(driver, 'cheval-agrafe');
    await attendreApplication(driver);
    await installer(expediteur, ecole);

    await choisir(driver, 'Envoyer');
    let envoi = await dialogue(driver, 'Envoyer des évaluations et des référentiels');
    assert.match(await envoi.getText(), /sera signé de votre nom \(Léa Martin\)/);
    await cocherLigne(envoi, 'DN MADE — Objet');
    await cocherLigne(envoi, 'Affiche <b>A2</b>');
    await capturer(expediteur, 'echange-envoi');
    await (await bouton(envoi, 'Créer le fichier (2)')).click();
    await ferme(driver, 'Envoyer des évaluations et des référentiels');
    assert.equal((await expediteur.lireJournal('dialogues.jsonl'))[0].nomPropose, 'evaluations.orvel');

    await choisir(driver, 'Envoyer');
    envoi = await dialogue(driver, 'Envoyer des évaluations et des référentiels');
    await cocherLigne(envoi, 'Affiche <b>A2</b>');
    await (await envoi.findElement(By.name('eleves'))).click();
    await (await envoi.findElement(By.name('motDePasse'))).sendKeys('court');
    await (await envoi.findElement(By.name('confirmation'))).sendKeys('court');
    await (await bouton(envoi, 'Créer le fichier (1)')).click();
    assert.equal(await ligneMessage(envoi), "Choisissez un mot de passe d'au moins 8 caractères et saisissez-le deux fois à l'identique.");
    await capturer(expediteur, 'echange-envoi-eleves');
    for (const nom of ['motDePasse', 'confirmation']) {
      const champ = await envoi.findElement(By.name(nom));
      await champ.clear();
      await champ.sendKeys('partage-2026');
    }
    await (await bouton(envoi, 'Créer le fichier (1)')).click();
    await ferme(driver, 'Envoyer des évaluations et des référentiels');
  } finally {
    await expediteur.fermer();
  }
  const texteSimple = JSON.parse(await readFile(simple, 'utf8'));
  assert.deepEqual([texteSimple.format, texteSimple.evaluations.length, texteSimple.referentiels.length, texteSimple.promotions], ['orvel-echange', 1, 1, []]);
  assert.equal(JSON.parse(await readFile(protege, 'utf8')).format, 'orvel-coffre');

  const destinataire = await ouvrirOrvel({ dialogues: [simple, protege] });
  try {
    const { driver } = destinataire;
    await creerCoffre(driver, 'autre-coffre');
    await attendreApplication(driver);

    await choisir(driver, 'Recevoir');
    let reception = await dialogue(driver, 'Ce que ce fichier changerait');
    const texte = await reception.getText();
    assert.match(texte, /Fichier créé par Léa Martin le \d\d\/\d\d\/\d{4} \d\d:\d\d\./);
    assert.match(texte, /1 nouvelle\(s\) · 0 modifiée\(s\) · 0 identique\(s\)\./);
    const badges = await Promise.all((await reception.findElements(By.css('li .badge'))).map((b) => b.getText()));
    assert.deepEqual(badges, ['Nouveau diplôme', 'Nouvelle']);
    assert.match(texte, /Ce diplôme n'existe pas encore chez vous : il sera créé avec ce référentiel, prêt à l'emploi\./);
    await capturer(destinataire, 'echange-reception');
    await (await bouton(reception, 'Appliquer (2)')).click();
    const apres = await entreesQuand(destinataire, (e) => (e['dnmade.fiches'] ?? '').includes('f1'));
    await ferme(driver, 'Ce que ce fichier changerait'); // the page reloads
    await attendreApplication(driver);
    const donnees = JSON.parse(apres['dnmade.data']);
    assert.deepEqual(donnees.diplomes.map((d) => [d.nom, d.mention]), [['DN MADE', 'Objet']]);
    const [fiche] = JSON.parse(apres['dnmade.fiches']);
    assert.equal(fiche.titre, 'Affiche <b>A2</b>');
    assert.equal(fiche.res, undefined, 'un fichier simple ne porte aucun résultat');
    assert.equal(JSON.parse(apres['orvel.modifications']).f1.par, 'Léa Martin');

    // The protected file: a wrong password, then the right one.
    await choisir(driver, 'Recevoir');
    const motDePasse = await dialogue(driver, 'Fichier protégé');
    const champ = await motDePasse.findElement(By.css('input[placeholder="Mot de passe du fichier"]'));
    assert.equal(await driver.switchTo().activeElement().getAttribute('name'), 'motDePasse');
    await champ.sendKeys('mauvais-mot');
    await (await bouton(motDePasse, 'Ouvrir')).click();
    assert.equal(await ligneMessage(motDePasse), 'Mot de passe ou code de secours incorrect.');
    await capturer(destinataire, 'echange-fichier-protege');
    await driver.wait(async () => (await bouton(motDePasse, 'Ouvrir')).isEnabled(), 10_000);
    await champ.clear();
    await champ.sendKeys('partage-2026');
    await (await bouton(motDePasse, 'Ouvrir')).click();
    reception = await dialogue(driver, 'Ce que ce fichier changerait');
    assert.match(
      await reception.getText(),
      /Recevoir les résultats des élèves : 2 élève\(s\) sans résultat chez vous, 0 aux résultats différents des vôtres, 0 identiques · la promotion sera créée\./,
    );
    await capturer(destinataire, 'echange-reception-eleves');
    await (await bouton(reception, 'Appliquer (1)')).click();
    const final = await entreesQuand(destinataire, (e) => (e['dnmade.promos'] ?? '').includes('p1'));
    await attendreApplication(driver);
    const [promo] = JSON.parse(final['dnmade.promos']);
    assert.deepEqual([promo.id, promo.diplomeId, promo.liste.map((e) => e.id)], ['p1', donnees.diplomes[0].id, ['s1', 's2']]);
    const [recue] = JSON.parse(final['dnmade.fiches']);
    assert.deepEqual(Object.keys(recue.res).sort(), ['s1', 's2']);
    assert.equal(recue.promoId, 'p1');
  } finally {
    await destinataire.fermer();
    await rm(dossier, { recursive: true, force: true });
  }
});
