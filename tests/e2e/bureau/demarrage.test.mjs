import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync } from 'node:fs';
import { test } from 'node:test';
import { ouvrirOrvel, orvel } from '../outils/bureau.mjs';

// Top-level X windows with that exact title (there is no window manager under Xvfb).
function fenetresTitrees(affichage, titre) {
  const arbre = execFileSync('xwininfo', ['-display', affichage, '-root', '-tree'], { encoding: 'utf8' });
  return arbre.split('\n').filter((l) => l.includes(`"${titre}"`)).length;
}

// The pictures the window hands to the window system for its icon, as "width×height" each.
function iconesFenetre(affichage, titre) {
  const arbre = execFileSync('xwininfo', ['-display', affichage, '-root', '-tree'], { encoding: 'utf8' });
  const id = arbre.split('\n').find((l) => l.includes(`"${titre}"`))?.trim().split(/\s+/)[0];
  const sortie = execFileSync('xprop', ['-display', affichage, '-len', '1000000', '-id', id, '_NET_WM_ICON'], { encoding: 'utf8' });
  return [...sortie.matchAll(/Icon \((\d+) x (\d+)\)/g)].map(([, l, h]) => `${l}×${h}`);
}

test('la fenêtre s’ouvre titrée, à sa taille, et le premier appel trouve un coffre absent', async () => {
  const app = await ouvrirOrvel();
  try {
    const { driver } = app;
    assert.equal(fenetresTitrees(app.affichage, 'ORVEL 0.4.1'), 1);
    const rect = await driver.manage().window().getRect();
    assert.deepEqual([rect.width, rect.height], [1280, 800]);
    assert.deepEqual(await app.invoquer('etat_coffre'), { resultat: 'absent' });
    // What is not a call gets a refusal, not silence.
    const reponses = await driver.executeAsyncScript(`const fini = arguments[0];
      const canal = window.webkit.messageHandlers.orvel;
      Promise.all([42, 'pas du JSON', '{"arguments":{}}', '{"nom":5}'].map((m) => canal.postMessage(m).then(JSON.parse))).then(fini);`);
    assert.deepEqual(reponses, Array(4).fill({ refus: 'message du pont illisible' }));
    assert.equal(existsSync(app.dossierCoffre), false, 'aucun dossier de données créé');
    // The window does not shrink below its minimum.
    await driver.manage().window().setRect({ width: 500, height: 400 });
    const petit = await driver.manage().window().getRect();
    assert.ok(petit.width >= 900 && petit.height >= 600, `${petit.width}×${petit.height}`);
    await app.capture('demarrage');
    // The icon comes once the page has loaded, from the embedded pictures here (no theme has it).
    let icones = [];
    for (let essai = 0; essai < 50 && icones.length === 0; essai++) {
      icones = iconesFenetre(app.affichage, 'ORVEL 0.4.1');
      if (icones.length === 0) await new Promise((r) => setTimeout(r, 100));
    }
    assert.deepEqual(icones, ['64×64', '256×256']);

    // A second launch on the same data folder brings the window forward and leaves.
    const second = spawn(orvel, [], { env: { ...process.env, DISPLAY: app.affichage, XDG_DATA_HOME: app.donnees }, stdio: 'ignore' });
    const code = await new Promise((ok) => second.on('exit', ok));
    assert.equal(code, 0);
    assert.equal(fenetresTitrees(app.affichage, 'ORVEL 0.4.1'), 1);
    assert.equal(existsSync(app.dossierCoffre), false);
  } finally {
    await app.fermer();
  }
});

test('sans affichage, orvel dit pourquoi il ne démarre pas', () => {
  const env = { ...process.env };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  let erreur;
  try {
    execFileSync(orvel, [], { env, stdio: 'pipe' });
  } catch (e) {
    erreur = e;
  }
  assert.ok(erreur, 'échec attendu');
  assert.notEqual(erreur.status, 0);
  assert.match(erreur.stderr.toString(), /^impossible de démarrer l'application ORVEL : /);
});

test('la vue reste sur l’application ; seuls les liens autorisés partent vers le navigateur', async () => {
  const app = await ouvrirOrvel();
  try {
    const { driver } = app;
    const origine = await driver.getCurrentUrl();
    for (const [id, adresse] of [['autorise', 'https://orvel.fr/aide'], ['interdit', 'https://exemple.invalid/']]) {
      await driver.executeScript(
        `const a = document.createElement('a'); a.id = arguments[0]; a.href = arguments[1]; a.target = '_blank';
         a.textContent = arguments[0]; a.style = 'position:fixed;top:0;left:0;z-index:2147483647;display:block;background:#fff';
         document.body.append(a);`, id, adresse);
      await driver.findElement({ id }).click();
      await driver.executeScript('document.getElementById(arguments[0]).remove()', id);
    }
    await driver.executeScript("location.href = 'https://exemple.invalid/ailleurs'");
    await new Promise((r) => setTimeout(r, 500));
    assert.equal(await driver.getCurrentUrl(), origine);
    assert.deepEqual(await app.lireJournal('ouvreur.jsonl'), [{ ouvrir: 'https://orvel.fr/aide' }]);
  } finally {
    await app.fermer();
  }
});
