import assert from 'node:assert/strict';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { By, ouvrirOrvel, until } from '../outils/bureau.mjs';
import { lancerCommandes } from '../outils/navigateur.mjs';
import { attendre, coffreQuand, creerEspace, deverrouiller, lu, onglet, semer } from './etablissement-outils.mjs';

const IDENTITE = JSON.stringify({ id: '6f1d3c2e-5b4a-4c3d-8e2f-1a0b9c8d7e6f', nom: 'Léa Martin', prenom: 'Léa', nomFamille: 'Martin' });
const bouton = (racine, texte) => racine.findElement(By.xpath(`.//button[normalize-space(.)="${texte}"]`));
const dialogue = (driver) => driver.wait(until.elementLocated(By.css('[role="dialog"][aria-modal="true"]')), 5_000);
const sansDialogue = (driver) => driver.wait(async () => (await driver.findElements(By.css('[role="dialog"]'))).length === 0, 5_000);

/** Screenshots of what is on screen at the two sizes a teacher's window takes. */
async function captures(app, nom, element) {
  for (const [largeur, hauteur] of [[1280, 800], [900, 600]]) {
    await app.driver.manage().window().setRect({ width: largeur, height: hauteur });
    if (element) await app.driver.executeScript('arguments[0].scrollIntoView({ block: "start" }); window.scrollBy(0, -70)', element);
    await attendre(300);
    await app.capture(`${nom}-${largeur}x${hauteur}`);
  }
  await app.driver.manage().window().setRect({ width: 1280, height: 800 });
}

async function lignesSauvegardes(driver) {
  const lignes = await driver.findElements(By.css('#liste-sauvegardes li'));
  return Promise.all(lignes.map(async (l) => (await l.getText()).replace(/\s+/g, ' ')));
}

test('restaurer la sauvegarde d’hier après un changement de mot de passe, puis ouvrir avec l’ancien', async () => {
  const donnees = await mkdtemp(join(tmpdir(), 'orvel-e2e-'));
  // Yesterday: a vault under the old password, opened once, which makes the day's copy.
  for (const commande of ['creer_coffre', 'ouvrir_coffre']) {
    const hote = await lancerCommandes({ donnees, variables: { ORVEL_HORLOGE_UTC: '2026-03-13T09:00:00Z' } });
    try {
      assert.ok((await hote.envoyer({ commande, arguments: { motDePasse: 'mot de passe d’hier' } })).resultat);
      if (commande === 'creer_coffre') {
        const entrees = { 'orvel.identite': IDENTITE, 'dnmade.prefs': '{"jour":"hier"}' };
        assert.deepEqual(await hote.envoyer({ commande: 'enregistrer_coffre', arguments: { entrees } }), { id: 2, resultat: null });
      }
    } finally {
      await hote.fermer();
    }
  }

  const app = await ouvrirOrvel({ donnees, variables: { ORVEL_HORLOGE_UTC: '2026-03-14T09:00:00Z' } });
  const { driver } = app;
  try {
    await deverrouiller(driver, 'mot de passe d’hier');
    await driver.executeScript(`window.orvelPont.stockage.setItem('dnmade.prefs', '{"jour":"aujourd\\'hui"}')`);
    await driver.findElement(By.id('bouton-compte')).click();
    const compte = await dialogue(driver);
    assert.equal((await compte.findElements(By.xpath('.//h3[.="Visites guidées"]'))).length, 1);
    for (const [nom, valeur] of [['ancien', 'mot de passe d’hier'], ['nouveau', 'mot de passe du jour'], ['confirmation', 'mot de passe du jour']])
      await compte.findElement(By.name(nom)).sendKeys(valeur);
    await bouton(compte, 'Changer le mot de passe').click();
    await driver.wait(until.elementLocated(By.xpath('//p[.="Mot de passe changé. Votre code de secours reste le même."]')), 10_000);
    await bouton(compte, 'Fermer').click();

    await onglet(driver, 't-set');
    const panneau = await driver.wait(until.elementLocated(By.css('#panneau-sauvegardes:not([hidden])')), 5_000);
    assert.equal(await driver.findElement(By.id('nombre-sauvegardes')).getText(), '2');
    const [aujourdhui, veille] = await lignesSauvegardes(driver);
    assert.match(aujourdhui, /^Sauvegarde du samedi 14 mars 2026 \d+ (octets|Ko) Restaurer…$/);
    assert.match(veille, /^Sauvegarde du vendredi 13 mars 2026 \d+ (octets|Ko) Restaurer…$/);
    assert.equal(await driver.findElement(By.css('[data-parcours]')).isDisplayed(), true, 'les visites sont proposées');
    await captures(app, 'sauvegardes', panneau);

    const hier = (await driver.findElements(By.css('#liste-sauvegardes li')))[1];
    await bouton(hier, 'Restaurer…').click();
    const restauration = await dialogue(driver);
    assert.match(await restauration.getText(), /remplacées par celles du vendredi 13 mars 2026\./);
    assert.match(await restauration.getText(), /en vigueur le vendredi 13 mars 2026 : celui d'aujourd'hui/);
    await captures(app, 'sauvegardes-restaurer');
    await bouton(restauration, 'Restaurer et recharger').click();

    // The host locked the vault: the page comes back on the unlock screen.
    const deverrouillage = await driver.wait(until.elementLocated(By.css('.ecran-coffre form.ecran-deverrouillage')), 15_000);
    await deverrouillage.findElement(By.name('motDePasse')).sendKeys('mot de passe du jour');
    await deverrouillage.findElement(By.css('button[type="submit"]')).click();
    await driver.wait(until.elementLocated(By.xpath('//*[contains(@class,"coffre-erreur") and .="Mot de passe ou code de secours incorrect."]')), 10_000);
    await deverrouillage.findElement(By.name('motDePasse')).clear();
    await deverrouiller(driver, 'mot de passe d’hier');
    const restaure = await coffreQuand(app);
    assert.deepEqual(lu(restaure, 'dnmade.prefs'), { jour: 'hier' });

    await onglet(driver, 't-set');
    await driver.wait(async () => (await driver.findElement(By.id('nombre-sauvegardes')).getText()) === '3', 5_000);
    const miseDeCote = (await lignesSauvegardes(driver)).find((l) => l.startsWith('État mis de côté avant la restauration du samedi 14 mars 2026'));
    assert.ok(miseDeCote, (await lignesSauvegardes(driver)).join(' | '));
  } finally {
    await app.fermer();
    await rm(donnees, { recursive: true, force: true });
  }
});

test('exporter, effacer un élève et anonymiser une promotion', async () => {
  const donnees = await mkdtemp(join(tmpdir(), 'orvel-e2e-'));
  const fichierExport = join(donnees, 'export-eleve.json');
  const app = await ouvrirOrvel({ donnees, dialogues: [fichierExport] });
  const { driver } = app;
  try {
    await creerEspace(driver, 'données des élèves');
    const personne = (id, prenom, nomFam) => ({ id, prenom, nomFam, nom: `${prenom} ${nomFam}` });
    await semer(app, {
      'dnmade.modules': { eleves: true },
      'dnmade.promos': [
        { id: 'p20', debut: 2020, liste: [personne('s1', 'Ana', 'Roy'), personne('s5', 'Paul', 'Nguyen')] },
        { id: 'p25', debut: 2025, liste: [personne('s2', 'Léo', 'Bo'), personne('s3', 'Marie Claire', 'Dupont')] },
      ],
      'dnmade.fiches': [
        { id: 'f1', titre: 'Affiche', semestre: 'S1', promoId: 'p25', classes: [], eleves: '', res: { s2: { n: {}, appr: 'Bien' }, s3: { n: {}, appr: 'Très bien' } } },
        { id: 'f2', titre: 'Maquette', semestre: 'S5', promoId: 'p20', classes: [], eleves: '', res: { s1: { n: { x: 50 }, appr: 'Soigné', obs: { x: 'vu' } } } },
      ],
    });
    const avant = await coffreQuand(app, (e) => lu(e, 'dnmade.promos')?.[0]?.nom);
    const [p20, p25] = lu(avant, 'dnmade.promos');

    // The promotion that left in 2023 is past its retention time.
    const avis = await driver.wait(until.elementLocated(By.css('.avis-conservation')), 5_000);
    assert.match(await avis.getText(), /^1 promotion\(s\) sont sorties depuis plus de 1 an\(s\) : leurs données d'élèves sont à effacer ou à anonymiser\./);
    await captures(app, 'avis-conservation');
    await bouton(avis, 'Plus tard').click();

    await onglet(driver, 't-set');
    const panneau = await driver.wait(until.elementLocated(By.css('#panneau-donnees-eleves:not([hidden])')), 5_000);
    await captures(app, 'donnees-eleves', panneau);

    // Export of one student's data.
    await driver.findElement(By.id('bouton-donnees-eleve')).click();
    let boite = await dialogue(driver);
    await boite.findElement(By.xpath(`.//option[.="Léo Bo (${p25.nom})"]`)).click();
    await bouton(boite, 'Exporter ses données…').click();
    await driver.wait(until.elementLocated(By.xpath('//p[starts-with(., "Données de Léo Bo enregistrées (1 évaluation(s)).")]')), 10_000);
    const exporte = JSON.parse(await readFile(fichierExport, 'utf8'));
    assert.equal(exporte.format, 'orvel-donnees-eleve');
    assert.deepEqual(exporte.eleve, { nom: 'Léo Bo', promotions: [p25.nom] });
    assert.deepEqual(exporte.evaluations.map((e) => [e.titre, e.resultats.appr]), [['Affiche', 'Bien']]);
    const [journal] = await app.lireJournal('dialogues.jsonl');
    assert.match(journal.nomPropose, /^Données ORVEL - Léo Bo - \d{4}-\d{2}-\d{2}\.json$/);
    await captures(app, 'donnees-eleve-dialogue');

    // Erasure: the other student of the promotion keeps her record as it was.
    await bouton(boite, 'Effacer cet élève…').click();
    const effacement = (await driver.findElements(By.css('[role="dialog"]')))[1];
    assert.match(await effacement.getText(), /Léo Bo sera retiré\(e\) de 1 promotion\(s\) et de 1 évaluation\(s\), brouillon en cours compris\./);
    await captures(app, 'effacer-eleve');
    await bouton(effacement, 'Effacer définitivement').click();
    const efface = await coffreQuand(app, (e) => lu(e, 'dnmade.promos')[1].liste.length === 1);
    await driver.wait(until.elementLocated(By.css('.avis-conservation')), 15_000); // the page came back
    assert.deepEqual(lu(efface, 'dnmade.promos')[1].liste, [p25.liste[1]]);
    assert.equal(lu(efface, 'dnmade.promos')[1].liste[0].prenom, 'Marie Claire');
    assert.deepEqual(Object.keys(lu(efface, 'dnmade.fiches')[0].res), ['s3']);
    assert.ok(!JSON.stringify(efface).includes('Léo Bo'));

    // Anonymisation of the promotion past its time, from the notice.
    await bouton(await driver.findElement(By.css('.avis-conservation')), 'Voir').click();
    boite = await dialogue(driver);
    const coche = await boite.findElement(By.css(`[data-promotion="${p20.id}"]`));
    assert.equal(await coche.isSelected(), true);
    assert.equal(await boite.findElement(By.css(`[data-promotion="${p25.id}"]`)).isSelected(), false);
    await captures(app, 'promotions-dialogue');
    await bouton(boite, 'Anonymiser').click();
    const anonyme = await coffreQuand(app, (e) => lu(e, 'dnmade.promos')[0].liste[0].nom.startsWith('Élève anonyme'));
    assert.deepEqual(lu(anonyme, 'dnmade.promos')[0].liste.map((s) => s.nom), ['Élève anonyme 1', 'Élève anonyme 2']);
    assert.deepEqual(lu(anonyme, 'dnmade.fiches')[1].res, { s1: { n: { x: 50 } } });
    assert.deepEqual(lu(anonyme, 'dnmade.promos')[1], lu(efface, 'dnmade.promos')[1]);
    await driver.wait(until.elementLocated(By.css('#bouton-compte:not([hidden])')), 15_000);
    await attendre(500);
    assert.equal((await driver.findElements(By.css('.avis-conservation'))).length, 0);

    // The footer: its height is published, "À propos" opens the account, a link goes to the browser.
    const pied = await driver.findElement(By.id('pied'));
    assert.equal(await pied.findElement(By.css('.pied-identite')).getText(), 'ORVEL 0.4.1 · licence EUPL-1.2');
    assert.equal(
      await driver.executeScript("return getComputedStyle(document.documentElement).getPropertyValue('--hauteur-pied')"),
      `${(await pied.getRect()).height}px`,
    );
    await bouton(pied, 'À propos').click();
    assert.equal(await (await dialogue(driver)).findElement(By.css('h2')).getText(), 'Mon compte');
    await bouton(await dialogue(driver), 'Fermer').click();
    await sansDialogue(driver);
    await bouton(pied, 'Confidentialité').click();
    await driver.wait(async () => (await app.lireJournal('ouvreur.jsonl')).some((o) => o.ouvrir === 'https://orvel.fr/confidentialite'), 5_000);
  } finally {
    await app.fermer();
    await rm(donnees, { recursive: true, force: true });
  }
});
