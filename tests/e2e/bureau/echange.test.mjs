import assert from 'node:assert/strict';
import { mkdtemp, readFile, rm, stat } from 'node:fs/promises';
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
const ecole = {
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

async function installer(app, cles) {
  await app.driver.executeScript(
    `const s = window.orvelPont.stockage;
     for (const [cle, valeur] of Object.entries(arguments[0])) s.setItem(cle, JSON.stringify(valeur));`,
    cles,
  );
  await entreesQuand(app, (e) => Object.keys(cles).every((k) => k in e));
  await app.driver.navigate().refresh();
  await attendreApplication(app.driver);
}

async function cocherLigne(racine, texte) {
  await (await racine.findElement(By.xpath(`.//li[contains(normalize-space(.), ${xpathTexte(texte)})]//input[@type="checkbox"]`))).click();
}

async function ligneMessage(racine) {
  const ligne = await racine.findElement(By.css('.message'));
  await racine.getDriver().wait(async () => (await ligne.getText()) !== '', 10_000);
  return ligne.getText();
}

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
