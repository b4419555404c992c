import assert from 'node:assert/strict';
import { test } from 'node:test';
import { rm } from 'node:fs/promises';
import { By, ouvrirOrvel, until } from '../outils/bureau.mjs';
import { ecran, remplirEtValider } from '../outils/ecrans-coffre.mjs';
import { onglet, passerVisite } from './etablissement-outils.mjs';
import { verifierLisibilite } from '../outils/lisibilite.mjs';

// What the measure must let through: text hidden on purpose, scrolled in its box, or scrolled
// away from a fixed bar; and what it must catch, each once.
const propre = `
  <div style="position: sticky; top: 0; background: #fff; height: 30px">En-tête collant au-dessus des lignes</div>
  <div style="height: 40px; overflow: auto; width: 200px">${'<p>ligne défilante</p>'.repeat(12)}</div>
  <span style="position: absolute; width: 1px; height: 1px; overflow: hidden; clip: rect(0 0 0 0)">pour lecteur d’écran seulement</span>
  <p style="position: relative"><span>Au premier plan</span><span style="position: absolute; left: 0; opacity: 0">Transparent dessous</span></p>
  <p style="visibility: hidden; margin-top: -1.2em">Invisible dessous</p>
  <p style="line-height: 1; width: 120px">Un paragraphe serré sur plusieurs lignes sans chevauchement réel</p>
  <div style="height: 1500px"></div><p style="margin-bottom: 60px">Tout en bas, au-dessus de la barre</p>
  <div style="position: fixed; bottom: 0; left: 0; right: 0; height: 40px; background: #eee">Barre fixe du bas</div>`;
const fautif = `
  <p style="text-align: right; margin: 0">Caché sous le bandeau</p>
  <div style="position: fixed; top: 0; right: 0; width: 300px; height: 50px; background: #ddd"></div>
  <p style="position: relative; height: 2em"><span style="position: absolute">Alpha premier</span><span style="position: absolute; left: 8px">Bêta second</span></p>
  <div style="width: 80px; overflow: hidden; white-space: nowrap">Un texte bien trop long pour sa boîte</div>
  <span style="position: absolute; left: 3000px; top: 0; white-space: nowrap">Loin à droite</span>
  <p style="position: fixed; bottom: 0; left: 0; margin: 0; background: #fee">Pied fixe couvrant</p>
  <p style="position: fixed; bottom: 0; left: 0; margin: 0; opacity: 0.99">Sous le pied</p>`;

async function montrer(driver, contenu) {
  await driver.executeScript(
    `document.getElementById('essai-lisibilite')?.remove();
     if (!document.getElementById('essai-lisibilite-style')) {
       const style = document.createElement('style');
       style.id = 'essai-lisibilite-style';
       style.textContent = 'body > :not(#essai-lisibilite) { display: none !important }';
       document.head.append(style);
     }
     const d = document.createElement('div');
     d.id = 'essai-lisibilite';
     d.innerHTML = arguments[0];
     document.body.append(d);
     scrollTo(0, 0);`,
    contenu,
  );
}

test('la mesure de lisibilité laisse passer le texte lisible et nomme chaque défaut', async () => {
  const app = await ouvrirOrvel();
  try {
    const { driver } = app;
    await ecran(driver, 'creation'); // the start-up has settled
    await driver.manage().window().setRect({ width: 900, height: 600 });
    await montrer(driver, propre);
    await driver.executeScript('scrollTo(0, 40)'); // lines now pass under the stuck header
    await verifierLisibilite(driver, 'lisibilite-essai-propre');

    await montrer(driver, fautif);
    const erreur = await verifierLisibilite(driver, 'lisibilite-essai-fautif').then(() => null, (e) => e);
    assert.ok(erreur, 'les défauts ne sont pas vus');
    const lignes = erreur.message.split('\n').filter((l) => l.startsWith('  - '))
      .map((l) => l.replace(/à \d+ px,/, 'à … px,')) // the text's width depends on the font
      .sort();
    assert.deepEqual(lignes, [
      '  - « Alpha premier » chevauche « Bêta second »',
      '  - « Caché sous le bandeau » ne peut pas être amené dans la fenêtre (0 px du haut)',
      '  - « Loin à droite » sort de la fenêtre en largeur (3000 à … px, fenêtre 900 px)',
      '  - « Pied fixe couvrant » chevauche « Sous le pied »',
      '  - « Un texte bien trop long pour sa boîte » est coupé par <div>',
    ].sort());
    assert.match(erreur.message, /lisibilite-essai-fautif-900x600\.png/);
  } finally {
    await app.fermer();
  }
});

const TAILLES = [[1280, 800], [900, 600]];
const bouton = (racine, texte) => racine.findElement(By.xpath(`.//button[normalize-space(.)="${texte}"]`));
const dialogue = (driver, titre) =>
  driver.wait(until.elementLocated(By.xpath(`//div[@role="dialog"][.//h2[normalize-space(.)="${titre}"]]`)), 10_000);
const fermerDialogue = async (driver) => {
  await driver.findElement(By.css('[role="dialog"] .dialogue-fermer')).click();
  await driver.wait(async () => (await driver.findElements(By.css('[role="dialog"]'))).length === 0, 5_000);
};

/** Checks what is on screen at both sizes; the faults are gathered, so that one run shows them all. */
async function lire(driver, nom, defauts) {
  for (const [width, height] of TAILLES) {
    await driver.manage().window().setRect({ width, height });
    await verifierLisibilite(driver, nom).catch((e) => defauts.push(e.message));
  }
  await driver.manage().window().setRect({ width: 1280, height: 800 });
}

test('chaque écran et dialogue de la coquille se lit à 1280 × 800 et à 900 × 600', async () => {
  const defauts = [];
  let app = await ouvrirOrvel();
  try {
    let { driver } = app;
    const motDePasse = 'lisible partout';
    const creation = await ecran(driver, 'creation');
    await lire(driver, 'coquille-creation', defauts);
    await remplirEtValider(creation, { motDePasse: 'court', confirmation: 'court' });
    await driver.wait(until.elementLocated(By.css('.coffre-erreur:not([hidden])')), 5_000);
    await lire(driver, 'coquille-creation-erreur', defauts);
    for (const nom of ['motDePasse', 'confirmation']) await creation.findElement(By.name(nom)).clear();
    await remplirEtValider(creation, { motDePasse, confirmation: motDePasse });

    const code = await ecran(driver, 'code');
    await lire(driver, 'coquille-code', defauts);
    await code.findElement(By.css('button[type="submit"]')).click();
    await lire(driver, 'coquille-code-refus', defauts);
    await code.findElement(By.name('note')).click();
    await code.findElement(By.css('button[type="submit"]')).click();

    await ecran(driver, 'identite');
    await lire(driver, 'coquille-identite', defauts);
    await remplirEtValider(await ecran(driver, 'identite'), { prenom: 'Léa', nomFamille: 'Martin' });
    await passerVisite(driver);
    await driver.wait(until.elementLocated(By.css('#principal > section#accueil')), 15_000);
    await lire(driver, 'coquille-accueil', defauts);

    await driver.findElement(By.id('bouton-compte')).click();
    await dialogue(driver, 'Mon compte');
    await lire(driver, 'coquille-compte', defauts);
    await fermerDialogue(driver);

    await driver.findElement(By.id('bouton-echange')).click();
    await dialogue(driver, "Échanger avec d'autres enseignants");
    await lire(driver, 'coquille-echange', defauts);
    await fermerDialogue(driver);
    // The example school: something to send, students on.
    await driver.findElement(By.id('bDemo2')).click();
    await driver.wait(async () => (await driver.findElements(By.css('.table-evaluations tbody tr'))).length > 0, 15_000);
    await driver.wait(async () => (await driver.findElements(By.css('.message-bref'))).length === 0, 10_000);
    for (const [choix, titre, nom] of [
      ['Envoyer', 'Envoyer des évaluations et des référentiels', 'coquille-echange-envoi'],
      ["Changer d'ordinateur", "Changer d'ordinateur", 'coquille-echange-ordinateur'],
    ]) {
      await driver.findElement(By.id('bouton-echange')).click();
      const liste = await dialogue(driver, "Échanger avec d'autres enseignants");
      await liste.findElement(By.xpath(`.//button[.//strong[starts-with(normalize-space(.), "${choix}")]]`)).click();
      await dialogue(driver, titre);
      await lire(driver, nom, defauts);
      await fermerDialogue(driver);
    }

    await onglet(driver, 't-set');
    await driver.wait(until.elementLocated(By.css('#panneau-sauvegardes:not([hidden])')), 5_000);
    await lire(driver, 'coquille-parametres', defauts);
    for (const [id, titre, nom] of [
      ['bouton-donnees-eleve', "Données d'un élève", 'coquille-donnees-eleve'],
      ['bouton-donnees-promotions', 'Anonymiser ou effacer des promotions', 'coquille-donnees-promotions'],
    ]) {
      await driver.wait(until.elementLocated(By.css(`#${id}`)), 5_000).click();
      await dialogue(driver, titre);
      await lire(driver, nom, defauts);
      await fermerDialogue(driver);
    }

    // The next start: unlock, a wrong password, the forgotten-password screen.
    await app.fermer({ garderDonnees: true });
    app = await ouvrirOrvel({ donnees: app.donnees });
    driver = app.driver;
    const deverrouillage = await ecran(driver, 'deverrouillage');
    await lire(driver, 'coquille-deverrouillage', defauts);
    await remplirEtValider(deverrouillage, { motDePasse: 'pas le bon' });
    await driver.wait(until.elementLocated(By.css('.coffre-erreur:not([hidden])')), 10_000);
    await lire(driver, 'coquille-deverrouillage-erreur', defauts);
    await bouton(deverrouillage, 'Mot de passe oublié ?').click();
    await ecran(driver, 'oubli');
    await lire(driver, 'coquille-oubli', defauts);
    await bouton(await ecran(driver, 'oubli'), '← Retour').click();

    // The opening of the day made a backup: the restore dialog.
    await remplirEtValider(await ecran(driver, 'deverrouillage'), { motDePasse });
    await passerVisite(driver);
    await onglet(driver, 't-set');
    const sauvegarde = await driver.wait(until.elementLocated(By.css('#liste-sauvegardes li')), 10_000);
    await driver.executeScript('arguments[0].scrollIntoView({ block: "center" })', sauvegarde);
    await bouton(sauvegarde, 'Restaurer…').click();
    await driver.wait(until.elementLocated(By.css('[role="dialog"][aria-modal="true"]')), 5_000);
    await lire(driver, 'coquille-sauvegarde-restaurer', defauts);
  } finally {
    await app.fermer();
    await rm(app.donnees, { recursive: true, force: true });
  }
  assert.equal(defauts.join('\n\n'), '');
});
