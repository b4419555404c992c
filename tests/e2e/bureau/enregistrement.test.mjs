// What the teacher types always reaches the vault, or the window says so before it closes.
import assert from 'node:assert/strict';
import { mkdir, rm, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { test } from 'node:test';
import { attendreFenetreFermee, By, envoyerDemandeFermeture, ouvrirOrvel, until } from '../outils/bureau.mjs';
import { lancerCommandes } from '../outils/navigateur.mjs';
import { attendre } from '../outils/ecrans-coffre.mjs';
import { coffreQuand, creerEspace, deverrouiller } from './etablissement-outils.mjs';

const bandeaux = (driver) => driver.findElements(By.css('.bandeau-enregistrement'));

test('un texte aux substituts isolés s’enregistre et se relit, remplacés par U+FFFD, après un redémarrage', async () => {
  const app = await ouvrirOrvel();
  let relance;
  try {
    await creerEspace(app.driver, 'cheval-agrafe');
    // A high surrogate alone, a low one alone, a pair, as a pasted or received text may hold them.
    await app.driver.executeScript("orvelPont.stockage.setItem('dnmade.essai', 'a\\uD800b\\uDC00c😀')");
    const attendu = 'a\uFFFDb\uFFFDc😀';
    await coffreQuand(app, (e) => e['dnmade.essai'] === attendu);
    // The next change saves too: the store did not hold back on the first.
    await app.driver.executeScript("orvelPont.stockage.setItem('dnmade.suite', 'ok')");
    await coffreQuand(app, (e) => e['dnmade.suite'] === 'ok');
    await attendre(300);
    assert.equal((await bandeaux(app.driver)).length, 0);
    await app.fermer({ garderDonnees: true });

    relance = await ouvrirOrvel({ donnees: app.donnees });
    await deverrouiller(relance.driver, 'cheval-agrafe');
    assert.equal(await relance.driver.executeScript("return orvelPont.stockage.getItem('dnmade.essai')"), attendu);
  } finally {
    await (relance ?? app).fermer();
    await rm(app.donnees, { recursive: true, force: true });
  }
});

test('une modification s’enregistre sans renvoyer toute la carte, et la carte entière repart quand l’hôte ne connaît plus la base', async () => {
  const app = await ouvrirOrvel();
  let relance;
  try {
    const { driver } = app;
    await creerEspace(driver, 'cheval-agrafe');
    // A whole map goes as a request body (it is large); a save of a few changes as a small message.
    await driver.executeScript(`window.__entieres = 0;
      const original = window.fetch;
      window.fetch = (chemin, init) => {
        if (chemin === '/__appel' && String(init?.body).startsWith('{"nom":"enregistrer_coffre"')) window.__entieres++;
        return original(chemin, init);
      };`);
    const entieres = () => driver.executeScript('return window.__entieres');
    const long = 'é😀"\\n'.repeat(30_000);
    await driver.executeScript("orvelPont.stockage.setItem('dnmade.long', arguments[0])", long + 'un');
    await coffreQuand(app, (e) => e['dnmade.long'] === long + 'un');
    const avant = await entieres();

    await driver.executeScript("orvelPont.stockage.setItem('dnmade.long', arguments[0])", long.slice(0, 50_001) + 'deux' + long.slice(50_001));
    await coffreQuand(app, (e) => e['dnmade.long']?.includes('deux'));
    assert.equal(await entieres(), avant, 'la modification est partie seule');

    // The map saved behind the page's back: its base is no longer the host's.
    const lue = (await app.invoquer('lire_coffre')).resultat;
    assert.ok((await app.invoquer('enregistrer_coffre', { entrees: { ...lue, 'dnmade.intrus': 'x' } })).resultat === null);
    const apresIntrus = await entieres();
    await driver.executeScript("orvelPont.stockage.setItem('dnmade.court', 'trois')");
    const finale = await coffreQuand(app, (e) => e['dnmade.court'] === 'trois');
    assert.equal(await entieres(), apresIntrus + 1, 'la carte entière est repartie');
    assert.equal(finale['dnmade.intrus'], undefined);
    await driver.executeScript("orvelPont.stockage.setItem('dnmade.court', 'quatre')");
    await coffreQuand(app, (e) => e['dnmade.court'] === 'quatre');
    assert.equal(await entieres(), apresIntrus + 1, 'les modifications repartent seules');
    await app.fermer({ garderDonnees: true });

    relance = await ouvrirOrvel({ donnees: app.donnees });
    await deverrouiller(relance.driver, 'cheval-agrafe');
    const relu = await relance.driver.executeScript("return [orvelPont.stockage.getItem('dnmade.long'), orvelPont.stockage.getItem('dnmade.court')]");
    assert.deepEqual(relu, [long.slice(0, 50_001) + 'deux' + long.slice(50_001), 'quatre']);
  } finally {
    await (relance ?? app).fermer();
    await rm(app.donnees, { recursive: true, force: true });
  }
});

/** The vault's temporary file cannot be written while a folder holds its name (also as root). */
async function bloquerEnregistrement(app) {
  const bloquant = join(app.dossierCoffre, 'coffre.orvel.provisoire');
  await mkdir(bloquant, { recursive: true });
  await writeFile(join(bloquant, 'occupe'), '');
  return () => rm(bloquant, { recursive: true });
}

// The click closes the window: the driver may lose it before the click is answered, with an error
// of any kind; whether the window really closed is what the tests wait for next.
const cliquerPourFermer = (bouton) => bouton.click().catch(() => {});

async function fenetreOuverte(app) {
  return app.driver.executeScript('return 1').then(() => true, () => false);
}

test('fermer après un enregistrement en échec : la fenêtre reste, réessayer enregistre puis ferme', async () => {
  const app = await ouvrirOrvel();
  try {
    const { driver } = app;
    await creerEspace(driver, 'cheval-agrafe');
    await coffreQuand(app, (e) => 'orvel.identite' in e);
    const debloquer = await bloquerEnregistrement(app);
    await driver.executeScript("orvelPont.stockage.setItem('dnmade.essai', 'gardé')");
    envoyerDemandeFermeture(app);

    const bandeau = await driver.wait(until.elementLocated(By.css('.bandeau-enregistrement .bandeau-boutons')), 10_000);
    const texte = await driver.findElement(By.css('.bandeau-enregistrement')).getText();
    assert.match(texte, /^Vos dernières modifications ne sont pas enregistrées\. Impossible de lire ou d'écrire sur le disque/);
    assert.match(texte, /si vous la fermez maintenant, ces modifications seront perdues/);
    await attendre(500);
    assert.ok(await fenetreOuverte(app), 'la fenêtre reste ouverte');
    await app.capture('fermeture-en-echec');

    // Still failing: the offer stays.
    await bandeau.findElement(By.xpath(".//button[.='Réessayer']")).click();
    await attendre(800);
    assert.ok(await fenetreOuverte(app));
    assert.equal((await driver.findElements(By.css('.bandeau-enregistrement .bandeau-boutons'))).length, 1);

    await debloquer();
    await cliquerPourFermer(await driver.findElement(By.xpath("//*[contains(@class,'bandeau-boutons')]//button[.='Réessayer']")));
    await attendreFenetreFermee(app);
  } finally {
    await app.fermer({ garderDonnees: true });
  }
  const hote = await lancerCommandes({ donnees: app.donnees });
  try {
    const ouvert = await hote.envoyer({ commande: 'ouvrir_coffre', arguments: { motDePasse: 'cheval-agrafe' } });
    assert.equal(ouvert.resultat['dnmade.essai'], 'gardé');
  } finally {
    await hote.fermer();
    await rm(app.donnees, { recursive: true, force: true });
  }
});

test('fermer après un enregistrement en échec : « Fermer quand même » ferme sans ces modifications', async () => {
  const app = await ouvrirOrvel();
  try {
    const { driver } = app;
    await creerEspace(driver, 'cheval-agrafe');
    await coffreQuand(app, (e) => 'orvel.identite' in e);
    await bloquerEnregistrement(app);
    await driver.executeScript("orvelPont.stockage.setItem('dnmade.essai', 'perdu')");
    envoyerDemandeFermeture(app);
    const fermer = await driver.wait(until.elementLocated(By.xpath("//*[contains(@class,'bandeau-boutons')]//button[.='Fermer quand même']")), 10_000);
    await cliquerPourFermer(fermer);
    await attendreFenetreFermee(app);
  } finally {
    await app.fermer();
  }
});
