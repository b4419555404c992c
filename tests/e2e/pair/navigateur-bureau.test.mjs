// The direct exchange between the interface in Chromium (the browser's own peer connection, through
// the browser rig) and a real orvel window (the host's), inside a network namespace of the test's
// own: a package goes from the window to the page, and a transfer closed from either side ends at
// once on the other. The window's STUN setting goes through the host's address reader.
import assert from 'node:assert/strict';
import { after, afterEach, before, test } from 'node:test';
import { join } from 'node:path';
import { artefacts, By, ouvrirOrvel } from '../outils/bureau.mjs';
import { creerCoffre, entreesQuand } from '../outils/ecrans-coffre.mjs';
import { attendreApplication, bouton, capturer, choisir, dialogue, ecole, installer } from '../outils/echange.mjs';
import { creerCoffreDansPage, lancerCommandes, ouvrirPage as ouvrirInterface, servirInterface } from '../outils/navigateur.mjs';
import { dansEspace, lancerChromium, relancerDansEspace } from './banc.mjs';
import { choisirDirect, codeAffiche, coller, statut } from './dialogues-direct.mjs';

const echec = "L'échange en direct a échoué.";
const interrompu = /^La connexion s'est interrompue pendant le transfert\./;

if (!dansEspace) {
  test('échange en direct entre Chromium et une fenêtre, dans un espace réseau à part', () => {
    const r = relancerDansEspace(import.meta.filename);
    assert.equal(r.status, 0, `${r.stdout}\n${r.stderr}`);
    assert.match(r.stdout, /^# pass [1-9]/m, 'aucun test n’a tourné dans l’espace réseau');
  });
} else {
  let serveur, navigateur, hote, page, app;
  before(async () => {
    serveur = await servirInterface();
    navigateur = await lancerChromium();
    hote = await lancerCommandes();
    page = await ouvrirInterface(navigateur, serveur.adresse, hote);
    app = await ouvrirOrvel();
    await Promise.all([jusqueApplication(page), creerCoffre(app.driver, 'cheval-agrafe')]);
    await attendreApplication(app.driver);
    await installer(app, ecole);
    await page.evaluate((cles) => {
      for (const [cle, valeur] of Object.entries(cles)) window.orvelPont.stockage.setItem(cle, JSON.stringify(valeur));
    }, ecole);
    await page.waitForSelector('#bouton-echange:not([hidden])');
    await retenirEnvoiQuandDemande(page);
  });
  after(async () => {
    await app?.fermer();
    await navigateur?.close();
    await hote?.fermer();
    await serveur?.fermer();
  });

  test('la fenêtre envoie, la page reçoit et voit ce que l’envoi changerait', async () => {
    const envoi = await preparerEnvoiBureau();
    const invitation = await codeAffiche(app.driver);
    const reponse = await recevoirDansPage(invitation);
    await coller(app.driver, envoi, reponse);
    await (await bouton(envoi, 'Se connecter et envoyer')).click();
    const apercu = dialoguePage('Ce que ce fichier changerait');
    await apercu.waitFor({ timeout: 60_000 });
    assert.match(await apercu.innerText(), /Carnet de recherche/);
    await app.driver.wait(async () => (await statut(envoi)).startsWith('Envoyé.'), 60_000);
    await page.keyboard.press('Escape');
    await (await bouton(envoi, 'Fermer')).click();
  });

  // Whatever happened, no dialog is left open for the next test.
  let numero = 0;
  afterEach(async () => {
    // The state each test ended in, both sides, for when one fails.
    numero++;
    await page.screenshot({ path: join(artefacts, `navigateur-bureau-${numero}-page.png`) }).catch(() => {});
    await app.capture(`navigateur-bureau-${numero}-fenetre`).catch(() => {});
    await page.evaluate(() => (window.__retenir = false));
    for (let i = 0; i < 3; i++) await page.keyboard.press('Escape');
    await app.driver.executeScript("for (let i = 0; i < 3; i++) document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }))");
  });

  // The page's sender is held before its first message, the channel open: then one side closes.
  for (const fermant of ['la fenêtre qui reçoit', 'la page qui envoie']) {
    test(`${fermant} ferme pendant le transfert : l’autre côté échoue aussitôt`, async () => {
      const envoi = await preparerEnvoiPage({ retenir: true });
      const invitation = await codeDansPage();
      await choisirDirect(app.driver, 'Recevoir en direct');
      const reception = await app.driver.findElement(By.css('.dialogue-direct'));
      await coller(app.driver, reception, invitation);
      await (await bouton(reception, 'Valider le code')).click();
      const reponse = await codeAffiche(app.driver);
      await envoi.locator('textarea:not([readonly])').fill(reponse);
      await envoi.getByRole('button', { name: 'Se connecter et envoyer' }).click();
      await page.waitForFunction(() => window.__retenu === true, null, { timeout: 60_000 }).catch(async (e) => {
        const page_ = await page.evaluate(() => document.querySelector('.dialogue-direct')?.innerText);
        throw new Error(`${e.message}\npage : ${page_}\nfenêtre : ${await reception.getText()}`);
      });

      if (fermant === 'la page qui envoie') {
        await envoi.getByRole('button', { name: 'Annuler' }).click();
        // Well before the receiver's own 60 s of silence.
        await app.driver.wait(async () => (await statut(reception)) === echec, 20_000);
        assert.match(await (await reception.findElement(By.css('.message'))).getText(), interrompu);
        await (await bouton(reception, 'Fermer')).click();
      } else {
        await (await bouton(reception, 'Annuler')).click();
        await page.waitForFunction(
          (texte) => document.querySelector('.dialogue-direct .echange-statut')?.textContent === texte, echec, { timeout: 20_000 });
        assert.match(await envoi.locator('.message').innerText(), interrompu);
        await envoi.locator('button:text-is("Fermer")').click();
      }
      await page.evaluate(() => (window.__retenir = false));
    });
  }

  test('la fenêtre règle ses serveurs de découverte, lus par l’hôte, et les rétablit', async () => {
    await choisir(app.driver, 'Échange en direct');
    const choix = await dialogue(app.driver, 'Échange en direct');
    await (await choix.findElement(By.css('details.echange-reglages summary'))).click();
    const zone = await choix.findElement(By.css('details.echange-reglages textarea'));
    assert.equal(await zone.getAttribute('value'), 'stun:stun.linphone.org:3478\nstun:stun.ippi.fr:3478\nstun:stun.antisip.com:3478');
    await capturer(app, 'echange-direct-serveurs');
    await app.driver.manage().window().setRect({ width: 1280, height: 800 });
    const ligne = () => app.driver.executeScript("return document.querySelector('details.echange-reglages .message')?.textContent ?? ''");

    // Typed lines: the window's driver sends no line break, so the value is set as a paste does.
    const saisir = (texte) => app.driver.executeScript('arguments[0].value = arguments[1]', zone, texte);
    await saisir('stun:stun.exemple.fr\nstun:mal écrit:99');
    await (await bouton(choix, 'Enregistrer les serveurs')).click();
    await app.driver.wait(async () => (await ligne()).startsWith('Adresse non reconnue : « stun:mal écrit:99 »'), 15_000);
    assert.equal((await entreesQuand(app, () => true))['orvel.serveursStun'], undefined);

    await saisir('  stun:stun.exemple.fr  \n\nstun:b.exemple.fr:19302');
    await (await bouton(choix, 'Enregistrer les serveurs')).click();
    const apres = await entreesQuand(app, (e) => e['orvel.serveursStun'] !== undefined);
    assert.deepEqual(JSON.parse(apres['orvel.serveursStun']), ['stun:stun.exemple.fr:3478', 'stun:b.exemple.fr:19302']);
    assert.equal(await ligne(), 'Serveurs enregistrés.');

    const retablir = await bouton(choix, 'Rétablir les serveurs par défaut');
    await app.driver.executeScript('arguments[0].scrollIntoView()', retablir);
    await retablir.click();
    await entreesQuand(app, (e) => e['orvel.serveursStun'] === 'null');
    await (await bouton(choix, 'Fermer')).click();
  });

  // --- the page (Playwright)

  function dialoguePage(titre) {
    return page.locator('[role="dialog"]', { has: page.locator(`h2:text-is("${titre}")`) });
  }

  async function choisirDirectPage(titre) {
    await page.click('#bouton-echange');
    await dialoguePage("Échanger avec d'autres enseignants").locator('button.choix-echange', { hasText: 'Échange en direct' }).click();
    await dialoguePage('Échange en direct').locator(`button:has(strong:text-is("${titre}"))`).click();
  }

  async function preparerEnvoiPage({ retenir }) {
    await page.evaluate((r) => (window.__retenir = r, window.__retenu = false), retenir);
    await choisirDirectPage('Envoyer en direct');
    const choix = dialoguePage('Envoyer en direct (bêta)');
    await choix.locator('li', { hasText: 'Carnet de recherche' }).locator('input[type="checkbox"]').check();
    await choix.getByRole('button', { name: "Préparer l'envoi (1)" }).click();
    return page.locator('.dialogue-direct');
  }

  async function codeDansPage() {
    const zone = page.locator('.dialogue-direct .echange-code textarea');
    await page.waitForFunction(() => document.querySelector('.dialogue-direct .echange-code textarea')?.value.startsWith('ORVEL-DIRECT:1:'), null, { timeout: 60_000 });
    return zone.inputValue();
  }

  async function recevoirDansPage(invitation) {
    await choisirDirectPage('Recevoir en direct');
    const reception = page.locator('.dialogue-direct');
    await reception.locator('textarea:not([readonly])').fill(invitation);
    await reception.getByRole('button', { name: 'Valider le code' }).click();
    return codeDansPage();
  }

  // --- the window (WebDriver)

  async function preparerEnvoiBureau() {
    await choisirDirect(app.driver, 'Envoyer en direct');
    const choix = await dialogue(app.driver, 'Envoyer en direct (bêta)');
    await (await choix.findElement(By.xpath('.//li[contains(normalize-space(.), "Carnet de recherche")]//input[@type="checkbox"]'))).click();
    await (await bouton(choix, "Préparer l'envoi (1)")).click();
    return app.driver.findElement(By.css('.dialogue-direct'));
  }
}

async function jusqueApplication(page) {
  await creerCoffreDansPage(page, 'partage-2026');
  await page.click('.parcours-bulle .parcours-passer').catch(() => {});
}

// While window.__retenir holds, the page's channels report a full buffer: the sender waits for
// room before its first message, its channel open (window.__retenu then turns true).
async function retenirEnvoiQuandDemande(page) {
  await page.evaluate(() => {
    const reel = Object.getOwnPropertyDescriptor(RTCDataChannel.prototype, 'bufferedAmount');
    Object.defineProperty(RTCDataChannel.prototype, 'bufferedAmount', {
      configurable: true,
      get() {
        if (!window.__retenir) return reel.get.call(this);
        window.__retenu = true;
        return 4_000_000;
      },
    });
  });
}
