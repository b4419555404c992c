import assert from 'node:assert/strict';
import { mkdir, rm, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { creerCoffreDansPage, lancerChromium, lancerCommandes, ouvrirPage, servirInterface } from '../outils/navigateur.mjs';

let serveur, navigateur;
before(async () => {
  serveur = await servirInterface();
  navigateur = await lancerChromium();
});
after(async () => {
  await navigateur?.close();
  await serveur?.fermer();
});

// Every command the page sends, in order, on the way to orvel-commandes.
function journaliser(hote) {
  const appels = [];
  return {
    appels,
    envoyer(requete) {
      appels.push(requete);
      return hote.envoyer(requete);
    },
  };
}

test('Mon compte : le changement de mot de passe part après l’enregistrement en attente, et pas sans lui', async () => {
  const hote = await lancerCommandes();
  const relais = journaliser(hote);
  try {
    const page = await ouvrirPage(navigateur, serveur.adresse, relais);
    await creerCoffreDansPage(page, 'ancien-secret');
    // The first guided tour starts by itself on a new vault: skipped, as a teacher may.
    await page.click('.parcours-bulle .parcours-passer');
    await page.waitForSelector('#bouton-compte:not([hidden])');
    const noms = () => relais.appels.map((a) => a.commande);
    for (let i = 0; i < 50 && !noms().includes('enregistrer_coffre'); i++) await new Promise((r) => setTimeout(r, 100));
    const premier = relais.appels.find((a) => a.commande === 'enregistrer_coffre');
    assert.ok(Object.hasOwn(premier.arguments.entrees, 'orvel.identite'), 'l’identité part dans le premier enregistrement');

    const changer = async (ancien, nouveau, confirmation = nouveau) => {
      await page.fill('[role="dialog"] [name="ancien"]', ancien);
      await page.fill('[role="dialog"] [name="nouveau"]', nouveau);
      await page.fill('[role="dialog"] [name="confirmation"]', confirmation);
      await page.click('[role="dialog"] button:text-is("Changer le mot de passe")');
    };
    const message = (texte) => page.waitForSelector(`[role="dialog"] p[role="status"]:text-is("${texte}")`);

    // Refused locally: nothing reaches the host.
    await page.click('#bouton-compte');
    const avant = relais.appels.length;
    await changer('ancien-secret', 'nouveau-secret', 'nouveau-secreT');
    await message('Les deux saisies du nouveau mot de passe ne sont pas identiques.');
    await changer('ancien-secret', 'court');
    await message('Le nouveau mot de passe doit compter au moins 8 caractères.');
    assert.equal(relais.appels.length, avant);

    // A pending change that cannot be saved stops the change of password.
    const bloquant = join(hote.donnees, 'fr.orvel.app', 'coffre.orvel.provisoire');
    await mkdir(bloquant);
    await writeFile(join(bloquant, 'occupe'), '');
    await page.evaluate(() => window.orvelPont.stockage.setItem('dnmade.essai', 'un'));
    await changer('ancien-secret', 'nouveau-secret');
    await message("Impossible de lire ou d'écrire sur le disque. Vérifiez l'espace libre et réessayez.");
    assert.ok(!noms().includes('changer_mot_de_passe'));
    assert.equal(await page.isEnabled('[role="dialog"] button:text-is("Changer le mot de passe")'), true);

    // Once the save goes through, it goes first, carrying the change.
    await rm(bloquant, { recursive: true });
    const depuis = relais.appels.length;
    await page.evaluate(() => window.orvelPont.stockage.setItem('dnmade.essai', 'deux'));
    await changer('ancien-secret', 'nouveau-secret');
    await message('Mot de passe changé. Votre code de secours reste le même.');
    const suite = relais.appels.slice(depuis);
    assert.deepEqual(suite.map((a) => a.commande), ['enregistrer_coffre', 'changer_mot_de_passe']);
    assert.equal(suite[0].arguments.entrees['dnmade.essai'], 'deux');
    assert.deepEqual(suite[1].arguments, { ancienMotDePasse: 'ancien-secret', nouveauMotDePasse: 'nouveau-secret' });
    assert.equal(await page.inputValue('[role="dialog"] [name="ancien"]'), '');
    assert.equal(await page.$('.bandeau-enregistrement'), null);

    // A wrong current password is the host's refusal, fields kept.
    await changer('pas-le-bon', 'encore-nouveau');
    await message('Mot de passe ou code de secours incorrect.');
    assert.equal(await page.inputValue('[role="dialog"] [name="ancien"]'), 'pas-le-bon');
    await page.close();
  } finally {
    await hote.fermer();
  }
});

test('sans le module de la session, le démarrage s’arrête après le coffre et dit pourquoi', async () => {
  const hote = await lancerCommandes();
  try {
    const page = await ouvrirPage(navigateur, serveur.adresse, hote, {
      preparer: (p) => p.route('**/assets/session-*.js', (r) => r.fulfill({ status: 404, body: '' })),
    });
    await page.fill('form.ecran-creation [name="motDePasse"]', 'un-secret-1');
    await page.fill('form.ecran-creation [name="confirmation"]', 'un-secret-1');
    await page.click('form.ecran-creation button[type="submit"]');
    await page.check('form.ecran-code [name="note"]');
    await page.click('form.ecran-code button[type="submit"]');
    const paragraphe = await page.waitForSelector('body > p[role="alert"]:first-child');
    assert.equal(await paragraphe.textContent(), "ORVEL n'a pas pu démarrer : le script de l'interface n'a pas pu être chargé");
    await page.close();
  } finally {
    await hote.fermer();
  }
});

for (const [fichier, raison] of [
  ['heritage/application/application.js', "le script de l'interface n'a pas pu être chargé"],
  ['heritage/application/application.css', "la feuille de style de l'interface n'a pas pu être chargée"],
]) {
  test(`sans ${fichier}, le démarrage s’arrête et dit pourquoi`, async () => {
    const hote = await lancerCommandes();
    try {
      const page = await ouvrirPage(navigateur, serveur.adresse, hote, {
        preparer: (p) => p.route(`**/${fichier}`, (r) => r.fulfill({ status: 404, body: '' })),
      });
      await creerCoffreDansPage(page, 'un-secret-1');
      const paragraphe = await page.waitForSelector('body > p[role="alert"]:first-child');
      assert.equal(await paragraphe.textContent(), `ORVEL n'a pas pu démarrer : ${raison}`);
      assert.equal(await page.isVisible('#bouton-compte'), false, 'les panneaux ne sont pas branchés');
      await page.close();
    } finally {
      await hote.fermer();
    }
  });
}

test('un script des écrans qui s’arrête sur une erreur arrête le démarrage et dit pourquoi', async () => {
  const hote = await lancerCommandes();
  try {
    const page = await ouvrirPage(navigateur, serveur.adresse, hote, {
      preparer: (p) => p.route('**/heritage/application/application.js', (r) =>
        r.fulfill({ status: 200, contentType: 'text/javascript', body: "throw new Error('écrans introuvables');" })),
    });
    await creerCoffreDansPage(page, 'un-secret-1');
    const paragraphe = await page.waitForSelector('body > p[role="alert"]:first-child');
    assert.equal(await paragraphe.textContent(), "ORVEL n'a pas pu démarrer : écrans introuvables");
    assert.equal(await page.isVisible('#bouton-compte'), false, 'les panneaux ne sont pas branchés');
    await page.close();
  } finally {
    await hote.fermer();
  }
});
