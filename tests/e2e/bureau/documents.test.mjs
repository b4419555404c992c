import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { ouvrirOrvel } from '../outils/bureau.mjs';

const attendre = (ms) => new Promise((r) => setTimeout(r, ms));

// Sends bytes as the interface does: through orvelHote.invoquerOctets, the name percent-encoded.
// The call is only started here; `resultat()` waits for its answer (a dialog may be showing).
async function lancerEnregistrement(app, octets, nomPropose) {
  const cle = `appel${Math.random().toString(36).slice(2)}`;
  await app.driver.executeScript(
    `const [cle, base64, nom] = arguments;
     const octets = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
     const entetes = nom === null ? {} : { 'x-nom-fichier': encodeURIComponent(nom) };
     window[cle] = window.orvelHote.invoquerOctets('enregistrer_fichier', octets, entetes)
       .then((r) => ({ resultat: r }), (e) => ({ rejet: e instanceof Error ? { erreur: e.message } : e }));`,
    cle,
    Buffer.from(octets).toString('base64'),
    nomPropose,
  );
  return {
    resultat: () =>
      app.driver.executeAsyncScript(`const [cle, fini] = arguments; window[cle].then(fini);`, cle),
  };
}

const enregistrer = async (app, octets, nom) => (await lancerEnregistrement(app, octets, nom)).resultat();

test('un document envoyé en octets est écrit où le dialogue répond, puis ouvert', async () => {
  const dossier = await mkdtemp(join(tmpdir(), 'orvel-documents-'));
  const premier = join(dossier, 'élève notes.csv');
  const second = join(dossier, 'classeur.xlsx');
  const app = await ouvrirOrvel({ dialogues: [premier, '', second] });
  try {
    assert.deepEqual(await app.invoquer('ouvrir_dernier_export'), { rejet: "aucun document n'a été exporté" });

    const csv = Buffer.from('Nom;Niveau\nÉlodie;acquis\n');
    assert.deepEqual(await enregistrer(app, csv, 'élève notes.csv'), { resultat: true });
    assert.deepEqual(await readFile(premier), csv);
    assert.deepEqual(await enregistrer(app, Buffer.from('x'), null), { resultat: false }, 'annulé');

    // Every byte value, and enough of them to cross several reads of the request body.
    const binaire = randomBytes(3 * 1024 * 1024 + 17);
    assert.deepEqual(await enregistrer(app, binaire, 'classeur.xlsx'), { resultat: true });
    assert.ok(binaire.equals(await readFile(second)));

    const dialogues = await app.lireJournal('dialogues.jsonl');
    assert.deepEqual(
      dialogues.map(({ type, nomPropose, filtre }) => ({ type, nomPropose, filtre })),
      [
        { type: 'enregistrer', nomPropose: 'élève notes.csv', filtre: null },
        { type: 'enregistrer', nomPropose: '', filtre: null },
        { type: 'enregistrer', nomPropose: 'classeur.xlsx', filtre: null },
      ],
    );

    assert.deepEqual(await app.invoquer('ouvrir_dernier_export'), { resultat: null });
    assert.deepEqual(await app.lireJournal('ouvreur.jsonl'), [{ ouvrir: second }]);
  } finally {
    await app.fermer();
    await rm(dossier, { recursive: true, force: true });
  }
});

// Visible top-level windows named exactly `nom`.
function fenetres(affichage, nom) {
  try {
    return execFileSync('xdotool', ['search', '--onlyvisible', '--name', `^${nom}$`], {
      env: { ...process.env, DISPLAY: affichage },
      encoding: 'utf8',
    })
      .split('\n')
      .filter(Boolean);
  } catch {
    return []; // xdotool answers 1 when nothing matches
  }
}

async function attendreFenetre(affichage, nom, delaiMs = 20_000) {
  const fin = Date.now() + delaiMs;
  while (Date.now() < fin) {
    const trouvees = fenetres(affichage, nom);
    if (trouvees.length) return trouvees[0];
    await attendre(100);
  }
  throw new Error(`aucune fenêtre « ${nom} » visible`);
}

test('le vrai dialogue d’enregistrement propose le nom dans le dossier Documents', async () => {
  // The documents folder comes from the user's XDG configuration.
  const configuration = await mkdtemp(join(tmpdir(), 'orvel-config-'));
  const documents = join(configuration, 'Mes documents');
  await mkdir(documents);
  await writeFile(join(configuration, 'user-dirs.dirs'), `XDG_DOCUMENTS_DIR="${documents}"\n`);
  const app = await ouvrirOrvel({ variables: { XDG_CONFIG_HOME: configuration } });
  try {
    const appel = await lancerEnregistrement(app, Buffer.from('contenu'), 'Évaluation DN1.ods');
    const dialogue = await attendreFenetre(app.affichage, 'orvel');
    // Without a window manager the dialog gets the keyboard only when asked to.
    execFileSync('xdotool', ['windowfocus', dialogue], { env: { ...process.env, DISPLAY: app.affichage } });
    await attendre(300);
    execFileSync('xdotool', ['key', 'Return'], { env: { ...process.env, DISPLAY: app.affichage } });

    assert.deepEqual(await appel.resultat(), { resultat: true });
    assert.equal(await readFile(join(documents, 'Évaluation DN1.ods'), 'utf8'), 'contenu');
    const [journal] = await app.lireJournal('dialogues.jsonl');
    assert.deepEqual(journal, { type: 'enregistrer', nomPropose: 'Évaluation DN1.ods', filtre: null, dossier: documents });
    assert.equal(fenetres(app.affichage, 'orvel').length, 0, 'le dialogue est fermé');
  } finally {
    await app.fermer();
    await rm(configuration, { recursive: true, force: true });
  }
});
