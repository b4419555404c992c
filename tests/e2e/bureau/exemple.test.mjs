import assert from 'node:assert/strict';
import { test } from 'node:test';
import { Key } from 'selenium-webdriver';
import { By, ouvrirOrvel, until } from '../outils/bureau.mjs';
import { creerCoffre, entreesQuand } from '../outils/ecrans-coffre.mjs';
import { attendre, semer } from './etablissement-outils.mjs';
import { debutAnnee } from '../outils/ecole-type.mjs';

// A new teacher with a promotion of their own loads the example school, follows the first tour with
// the keyboard, makes an assessment of their own, then removes the example: what is theirs stays.

const eleves = [['m0', 'Ana', 'Vrai'], ['m1', 'Bo', 'Réel']].map(([id, prenom, nomFam]) => ({ id, prenom, nomFam, nom: `${prenom} ${nomFam}` }));
const bouton = (racine, texte) => racine.findElement(By.xpath(`.//button[normalize-space()="${texte}"]`));
const attendreBouton = (driver, texte) => driver.wait(until.elementLocated(By.xpath(`//button[normalize-space()="${texte}"]`)), 10_000);

async function captures(app, nom) {
  for (const [largeur, hauteur] of [[1280, 800], [900, 600]]) {
    await app.driver.manage().window().setRect({ width: largeur, height: hauteur });
    await attendre(900);
    await app.capture(`${nom}-${largeur}x${hauteur}`);
  }
  await app.driver.manage().window().setRect({ width: 1280, height: 800 });
}

const titreBulle = (driver) => driver.executeScript("return document.querySelector('.parcours-bulle h2')?.textContent ?? null");

test('charger l’exemple, suivre la prise en main au clavier, puis retirer l’exemple sans rien perdre', async () => {
  const app = await ouvrirOrvel();
  const { driver } = app;
  try {
    // The first tour starts by itself at the first start; Escape ends it.
    await creerCoffre(driver, 'un exemple à retirer', { visite: true });
    assert.equal(await titreBulle(driver), 'Bienvenue dans ORVEL');
    await driver.actions().sendKeys(Key.ESCAPE).perform();
    await driver.wait(async () => (await titreBulle(driver)) === null, 5_000);
    await entreesQuand(app, (e) => e['orvel.parcours'] === '{"vus":["prise-en-main"]}');

    // The teacher's own promotion, declared before the example.
    await semer(app, { 'dnmade.promos': [{ id: 'pmoi', debut: debutAnnee - 1, diplomeId: 'd0', liste: eleves, eleves: 'Ana Vrai\nBo Réel' }] });
    await driver.wait(until.elementLocated(By.id('bDemo2')), 10_000).click();
    await driver.wait(async () => (await driver.findElements(By.css('.table-evaluations tbody tr'))).length > 20, 10_000);
    const message = await driver.wait(until.elementLocated(By.css('.message-bref')), 5_000).getText();
    assert.match(message, /^Exemple chargé : 4 mentions, \d+ promotions, \d+ évaluations, résultats saisis · module Élèves activé\.$/);
    await captures(app, 'exemple-liste');
    const charge = await entreesQuand(app, (e) => e['orvel.exemple'] && e['dnmade.fiches']);
    const promoAvant = JSON.parse(charge['dnmade.promos']).find((p) => p.id === 'pmoi');
    assert.deepEqual(promoAvant.liste, eleves, 'the example leaves the teacher’s promotion alone');
    assert.ok(JSON.parse(charge['dnmade.fiches']).every((f) => f.promoId !== 'pmoi'));

    // "Prise en main" again from "Mon compte", followed with Enter only.
    await driver.findElement(By.id('bouton-compte')).click();
    await attendreBouton(driver, 'Prise en main').then((b) => b.click());
    const vus = [];
    for (let i = 0; i < 20; i++) {
      const titre = await titreBulle(driver);
      if (titre === null) break;
      vus.push(titre);
      if (titre === '1. Installer le référentiel') {
        assert.match(await driver.findElement(By.css('.parcours-texte')).getText(), /^✓ Votre référentiel est installé/);
        await captures(app, 'exemple-visite');
      }
      const actif = await driver.switchTo().activeElement();
      assert.ok((await actif.getAttribute('class')).includes('parcours-principal'), `focus on the main button at « ${titre} »`);
      await actif.sendKeys(Key.ENTER);
      await driver.wait(async () => (await titreBulle(driver)) !== titre, 5_000);
    }
    assert.equal(vus[0], 'Bienvenue dans ORVEL');
    assert.equal(vus.at(-1), "C'est prêt");
    assert.ok(vus.includes('1. Installer le référentiel') && vus.includes('6. Exporter'), vus.join(' | '));

    // An assessment of the teacher's own, on their promotion, with a result.
    await driver.findElement(By.id('bNew')).click();
    await driver.wait(until.elementLocated(By.css('.titre-fiche')), 5_000).sendKeys('Ma propre évaluation');
    const puce = await driver.wait(until.elementLocated(By.css(`button.puce[title="${promoAvant.nom}"]`)), 5_000);
    await puce.click();
    await (await attendreBouton(driver, 'Choisir les compétences →')).click();
    const cases = await driver.wait(async () => {
      const c = await driver.findElements(By.css('input[aria-label^="Évaluer C"]'));
      return c.length >= 2 ? c : null;
    }, 5_000);
    await cases[0].click();
    await cases[1].click();
    await (await attendreBouton(driver, 'Formuler et lier →')).click();
    await (await attendreBouton(driver, "Enregistrer l'évaluation")).click();
    const avecMienne = await entreesQuand(app, (e) => JSON.parse(e['dnmade.fiches']).some((f) => f.titre === 'Ma propre évaluation'));
    const mienne = JSON.parse(avecMienne['dnmade.fiches']).find((f) => f.titre === 'Ma propre évaluation');
    await driver.executeScript(
      `const s = window.orvelPont.stockage;
       const fiches = JSON.parse(s.getItem('dnmade.fiches'));
       const f = fiches.find((x) => x.id === arguments[0]);
       f.res = { m0: { n: { [arguments[1]]: 2 }, obs: {}, appr: 'Très bien' } };
       s.setItem('dnmade.fiches', JSON.stringify(fiches));`,
      mienne.id, mienne.items[0] ? `one:${mienne.items[0].code}` : 'x');
    const avant = await entreesQuand(app, (e) => JSON.parse(e['dnmade.fiches']).find((f) => f.id === mienne.id)?.res?.m0);
    const texteMienne = JSON.stringify(JSON.parse(avant['dnmade.fiches']).find((f) => f.id === mienne.id));
    const textePromo = JSON.stringify(JSON.parse(avant['dnmade.promos']).find((p) => p.id === 'pmoi'));

    // Removal: the dialog's summary, then the reload on the map without the example.
    await driver.navigate().refresh();
    const retirer = await driver.wait(until.elementLocated(By.css('#bNew + .retrait-exemple')), 15_000);
    await retirer.click();
    const dlg = await driver.wait(until.elementLocated(By.css('[role="dialog"][aria-modal="true"]')), 5_000);
    const texte = await dlg.getText();
    assert.match(texte, /\d+ évaluation\(s\) d'exemple et \d+ promotion\(s\) d'exemple seront retirées\./);
    assert.match(texte, /Tout ce que vous avez créé vous-même est conservé\./);
    await bouton(dlg, "Retirer l'exemple").click();
    const apres = await entreesQuand(app, (e) => !e['orvel.exemple']);
    await driver.wait(until.elementLocated(By.css('.table-evaluations')), 15_000);
    assert.deepEqual(JSON.parse(apres['dnmade.fiches']).map((f) => JSON.stringify(f)), [texteMienne]);
    assert.deepEqual(JSON.parse(apres['dnmade.promos']).map((p) => JSON.stringify(p)), [textePromo]);
    assert.ok(JSON.parse(apres['orvel.modifications'])[mienne.id], 'the teacher’s journal stamp stays');
    assert.equal(apres['orvel.parcours'], '{"vus":["prise-en-main"]}');
    assert.equal((await driver.findElements(By.css('.retrait-exemple'))).length, 0);
  } finally {
    await app.fermer();
  }
});
