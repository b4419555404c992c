import assert from 'node:assert/strict';
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { By, ouvrirOrvel, until } from '../outils/bureau.mjs';
import { creerEspace } from './etablissement-outils.mjs';
import { construireEssais, empreinte, installer, processusDe, publier, rejoindreOrvel, VERSION_SUIVANTE } from './mise-a-jour-outils.mjs';

// A teacher checks for an update from the footer, reads the announcement and installs it: the
// program is replaced and the window comes back on the new version. When the system installed
// ORVEL, the release page opens instead and the footer says why.

let programmes, dossier, release;

before(async () => {
  programmes = await construireEssais();
  dossier = await mkdtemp(join(tmpdir(), 'orvel-maj-'));
  release = await publier(join(dossier, 'release'), programmes.suivante, VERSION_SUIVANTE);
}, { timeout: 3_600_000 });

after(async () => {
  release?.arreter();
  if (dossier) await rm(dossier, { recursive: true, force: true });
});

const texte = async (driver, css) => (await driver.findElements(By.css(css))).length
  ? (await driver.findElement(By.css(css)).getText()).replace(/\s+/g, ' ').trim() : '';

/** From the footer: the check, then the announcement of the next version. */
async function annonce(driver) {
  const rechercher = await driver.wait(until.elementLocated(By.xpath("//footer[@id='pied']//button[normalize-space()='Rechercher une mise à jour']")), 15_000);
  await driver.executeScript('arguments[0].scrollIntoView({ block: "end" })', rechercher);
  await rechercher.click();
  await driver.wait(async () => (await texte(driver, '#pied .annonce-mise-a-jour strong')) === `ORVEL ${VERSION_SUIVANTE} est disponible`, 20_000,
    'annonce de la nouvelle version jamais affichée');
  assert.match(await texte(driver, '#pied .annonce-notes'), /Une version de test\./);
  return driver.findElement(By.css('#pied .annonce-mise-a-jour .bouton-principal'));
}

test('installer une mise à jour depuis le pied de page : le programme est remplacé et la nouvelle version répond', async () => {
  const executable = await installer(programmes.courante, join(dossier, 'installation'));
  const app = await ouvrirOrvel({ executable, variables: release.variables });
  let rejointe;
  try {
    await creerEspace(app.driver, 'mise à jour');
    assert.equal((await app.invoquer('version_application')).resultat, '0.4.1');
    const installerEtRedemarrer = await annonce(app.driver);
    assert.equal(await installerEtRedemarrer.getText(), 'Installer et redémarrer');
    await app.capture('mise-a-jour-annonce');
    const avant = await processusDe(executable);
    assert.ok(avant?.inspecteur, 'la fenêtre sert son inspecteur à WebDriver');
    await installerEtRedemarrer.click();

    // The installed file is now the signed package, and the same process runs it again.
    const attendu = await empreinte(programmes.suivante);
    const fin = Date.now() + 30_000;
    while ((await empreinte(executable)) !== attendu) {
      assert.ok(Date.now() < fin, "l'exécutable n'a jamais été remplacé");
      await new Promise((r) => setTimeout(r, 100));
    }
    let apres;
    for (let i = 0; i < 100; i++) {
      apres = await processusDe(executable);
      if (apres && !(await apres.programme().catch(() => ' (deleted)')).endsWith(' (deleted)')) break;
      await new Promise((r) => setTimeout(r, 100));
    }
    assert.equal(apres?.pid, avant.pid, "l'application redémarre dans le même processus");
    rejointe = await rejoindreOrvel(apres.inspecteur);
    const version = await rejointe.driver.executeAsyncScript(`const fini = arguments[0];
      (function essayer(n) {
        if (window.orvelHote) return window.orvelHote.invoquer('version_application').then(fini, (e) => fini('rejet : ' + e));
        if (n > 0) setTimeout(() => essayer(n - 1), 100); else fini('pas de pont');
      })(100);`);
    assert.equal(version, VERSION_SUIVANTE);
  } catch (e) {
    await app.capture('mise-a-jour-echec').catch(() => {});
    throw e;
  } finally {
    await rejointe?.fermer();
    await app.fermer();
    const reste = await processusDe(executable);
    if (reste) process.kill(reste.pid, 'SIGKILL');
  }
});

test('ORVEL installé par le système : la page des versions s’ouvre et le pied dit pourquoi', async () => {
  const prefixe = join(dossier, 'systeme');
  const executable = await installer(programmes.courante, prefixe);
  // What the package leaves beside the program, and a folder the user cannot write to.
  await mkdir(join(prefixe, 'share/orvel'), { recursive: true });
  await writeFile(join(prefixe, 'share/orvel/installe-par-paquet'), '');
  const avant = await empreinte(executable);
  const app = await ouvrirOrvel({ executable, variables: release.variables });
  try {
    await creerEspace(app.driver, 'mise à jour système');
    await (await annonce(app.driver)).click();
    await app.driver.wait(async () => /gestionnaire de logiciels de votre système/.test(await texte(app.driver, '#pied .annonce-mise-a-jour')), 20_000);
    assert.match(await texte(app.driver, '#pied .annonce-mise-a-jour'), /La page de cette version vient de s'ouvrir dans votre navigateur\./);
    await app.capture('mise-a-jour-systeme');
    assert.deepEqual(await app.lireJournal('ouvreur.jsonl'), [{ ouvrir: 'https://orvel.fr/telecharger' }]);
    assert.equal(await empreinte(executable), avant, 'le programme installé reste intact');
  } finally {
    await app.fermer();
  }
});
