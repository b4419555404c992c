import assert from 'node:assert/strict';
import { rm } from 'node:fs/promises';
import { test } from 'node:test';
import { By, ouvrirOrvel, until } from '../outils/bureau.mjs';
import { verifierLisibilite } from '../outils/lisibilite.mjs';
import { Key } from 'selenium-webdriver';
import {
  choisir, coffreQuand, creerEspace, deverrouiller, lu, masquerAccueil, messageAffiche, onglet, raisonDuChamp, sansDebordement, semer, taperIci,
} from './etablissement-outils.mjs';

const MOT_DE_PASSE = 'paramètres 2026';
const interrupteur = (driver, cle) => driver.findElement(By.css(`.module[data-module="${cle}"] .interrupteur`));
const compte = async (driver) => driver.findElement(By.css('.panneau-modules .compte')).getText();

test('modules, échelles et vocabulaire se règlent dans Paramètres et survivent à un redémarrage', async () => {
  const app = await ouvrirOrvel();
  const { driver } = app;
  let relance;
  try {
    await creerEspace(driver, MOT_DE_PASSE);
    await onglet(driver, 't-set');
    await driver.wait(until.elementLocated(By.css('#v-set .panneau-modules')), 5_000);
    const ordre = await driver.executeScript("return [...document.getElementById('v-set').children].map((e) => e.id || e.className)");
    assert.deepEqual(ordre, ['hote-modules', 'panneau-donnees-eleves', 'panneau-sauvegardes', 'hote-echelles', 'panneau-exemple', 'hote-vocabulaire']);
    assert.equal(await compte(driver), '1 / 3');
    assert.equal(await interrupteur(driver, 'dn').isEnabled(), false);

    await interrupteur(driver, 'eleves').click();
    await messageAffiche(driver, 'Élèves : activé');
    await interrupteur(driver, 'dn').click();
    await messageAffiche(driver, 'Niveaux DN MADE : activé');
    assert.equal(await compte(driver), '3 / 3');

    // Switching the required module off takes the other one with it: two messages, both in view.
    await interrupteur(driver, 'eleves').click();
    await messageAffiche(driver, 'Élèves : désactivé');
    const note = driver.findElement(By.css('.module[data-module="eleves"] .note-module'));
    assert.equal(await note.getText(), 'Niveaux DN MADE désactivé aussi : il nécessite le module Élèves.');
    assert.equal(await note.isDisplayed(), true);
    assert.equal(await driver.findElement(By.css('.message-bref')).getText(), 'Élèves : désactivé');
    assert.equal(await interrupteur(driver, 'dn').isSelected(), false);
    assert.match(await driver.findElement(By.css('.module[data-module="dn"]')).getAttribute('class'), /grise/);
    assert.equal(await compte(driver), '1 / 3');
    await interrupteur(driver, 'eleves').click();
    await messageAffiche(driver, 'Élèves : activé');
    assert.equal((await driver.findElements(By.css('.note-module'))).length, 0);

    // Another default scale; the former default can then be switched off.
    const echelle = (cle, quoi) => driver.findElement(By.css(`.echelle[data-echelle="${cle}"] ${quoi}`));
    assert.equal(await echelle('maitrise', '.activer').isEnabled(), false);
    assert.equal(await echelle('acq', 'input[type="radio"]').isEnabled(), false);
    await echelle('acq', '.activer').click();
    await echelle('acq', 'input[type="radio"]').click();
    await messageAffiche(driver, "Échelle par défaut : Degrés d'acquisition");
    await echelle('maitrise', '.activer').click();
    const libres = await echelle('libre', '.niveaux-libres');
    // Emptied and left, the field would come back to the levels in force: the text is replaced at once.
    await driver.executeScript('arguments[0].select()', libres);
    await libres.sendKeys(Array.from({ length: 11 }, (_, i) => 'N' + i).join(' / '), Key.TAB);
    assert.equal(await raisonDuChamp(libres), '10 niveaux au plus (ici 11) : les niveaux ne sont pas changés.');
    await driver.executeScript('arguments[0].select()', libres);
    await libres.sendKeys('  Débutant //  Confirmé ', Key.TAB);

    // A name of one's own for the evaluation field.
    await choisir(driver.findElement(By.css('.choix-vocabulaire')), 'Autre…');
    await taperIci(driver, '\u200b');
    assert.match(await raisonDuChamp(driver.findElement(By.css('.nom-personnalise'))), /que des espaces ou des caractères invisibles/);
    await taperIci(driver, Key.BACK_SPACE);
    await taperIci(driver, 'Savoir-faire');

    const avant = await coffreQuand(app, (e) => lu(e, 'dnmade.prefs')?.critLabel === 'Savoir-faire');
    assert.deepEqual(lu(avant, 'dnmade.modules'), {
      base: true, eleves: true, dn: false, ec: true, consignes: true, fiches: true, referentiel: true,
    });
    assert.deepEqual(lu(avant, 'dnmade.echelles'), { actifs: ['acq'], def: 'acq', libre: ['Débutant', 'Confirmé'] });

    await app.fermer({ garderDonnees: true });
    relance = await ouvrirOrvel({ donnees: app.donnees });
    await deverrouiller(relance.driver, MOT_DE_PASSE);
    const apres = await coffreQuand(relance);
    for (const cle of ['dnmade.modules', 'dnmade.echelles', 'dnmade.prefs']) assert.deepEqual(lu(apres, cle), lu(avant, cle), cle);

    await onglet(relance.driver, 't-set');
    assert.equal(await interrupteur(relance.driver, 'eleves').isSelected(), true);
    assert.equal(await relance.driver.findElement(By.css('.choix-vocabulaire')).getAttribute('value'), 'Autre…');
    assert.equal(await relance.driver.findElement(By.css('.nom-personnalise')).getAttribute('value'), 'Savoir-faire');
    assert.equal(await relance.driver.findElement(By.css('.niveaux-libres')).getAttribute('value'), 'Débutant / Confirmé');
  } finally {
    await (relance ?? app).fermer();
    await rm(app.donnees, { recursive: true, force: true });
  }
});

test('Paramètres se lit à 1280 × 800 et à 900 × 600, niveaux et vocabulaire longs compris', async () => {
  const app = await ouvrirOrvel();
  const { driver } = app;
  const long = 'Autonomie-' + 'é'.repeat(197);
  const defauts = [];
  try {
    await creerEspace(driver, MOT_DE_PASSE);
    // Stored before any limit: what an older version or a received file may hold.
    await semer(app, {
      'dnmade.modules': { eleves: true, dn: true },
      'dnmade.echelles': { actifs: ['maitrise', 'libre'], def: 'maitrise', libre: ['Débutant', long] },
      'dnmade.prefs': { critLabel: long },
    });
    await onglet(driver, 't-set');
    await driver.wait(until.elementLocated(By.css('#v-set .panneau-modules')), 5_000);
    await masquerAccueil(driver);
    // The two messages of a switch that takes a dependent module with it are in view as well.
    await interrupteur(driver, 'eleves').click();
    for (const [width, height] of [[1280, 800], [900, 600]]) {
      await driver.manage().window().setRect({ width, height });
      // The whole tab is measured at once, scrolled to the top: text is checked wherever it lies.
      await driver.executeScript('window.scrollTo(0, 0)');
      await sansDebordement(driver, `Paramètres à ${width} × ${height}`).catch((e) => defauts.push(e.message));
      await verifierLisibilite(driver, 'parametres').catch((e) => defauts.push(e.message));
      for (const panneau of ['echelles', 'vocabulaire']) {
        await driver.executeScript('arguments[0].scrollIntoView({ block: "center" })', driver.findElement(By.css('.panneau-' + panneau)));
        await app.capture(`parametres-${panneau}-${width}x${height}`);
      }
    }
    assert.deepEqual(defauts, []);
  } finally {
    await app.fermer();
  }
});
