import assert from 'node:assert/strict';
import { mkdir, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { ouvrirOrvel } from '../outils/bureau.mjs';
import { attendreDialogue, donnerLeClavier, lancerEnregistrement, xdotool } from './dialogues-outils.mjs';

const attendre = (ms) => new Promise((r) => setTimeout(r, ms));
const paquet = JSON.stringify({ format: 'orvel-echange', version: 1, auteur: 'Élodie Ñúñez ✓' });

test('fichiers protégés et transfert : dialogues d’enregistrement et d’ouverture à travers le pont', async () => {
  const dossier = await mkdtemp(join(tmpdir(), 'orvel-dialogues-'));
  const protege = join(dossier, 'évaluations.orvel');
  const transfert = join(dossier, 'mes-donnees-orvel.orvel');
  const ancien = await ouvrirOrvel({ dialogues: [protege, protege, transfert] });
  let nouveau;
  try {
    const cree = await ancien.invoquer('creer_coffre', { motDePasse: 'mot de passe' });
    assert.equal(typeof cree.resultat?.codeSecours, 'string');

    assert.deepEqual(
      await ancien.invoquer('enregistrer_fichier_protege', { nomPropose: 'évaluations.orvel', texte: paquet, motDePasse: 'secret partagé' }),
      { resultat: true },
    );
    const lu = await ancien.invoquer('ouvrir_fichier_echange');
    assert.equal(lu.resultat, await readFile(protege, 'utf8'));
    assert.deepEqual(await ancien.invoquer('dechiffrer_fichier_echange', { fichier: lu.resultat, motDePasse: 'secret partagé' }), {
      resultat: paquet,
    });
    assert.deepEqual(await ancien.invoquer('exporter_coffre'), { resultat: true });
    assert.deepEqual(await ancien.invoquer('ouvrir_dernier_export'), { rejet: "aucun document n'a été exporté" });
    const journal = await ancien.lireJournal('dialogues.jsonl');
    assert.deepEqual(
      journal.map(({ type, nomPropose, filtre }) => ({ type, nomPropose, filtre })),
      [
        { type: 'enregistrer', nomPropose: 'évaluations.orvel', filtre: null },
        { type: 'ouvrir', nomPropose: null, filtre: { nom: "Fichier d'échange ORVEL", extensions: ['orvel'] } },
        { type: 'enregistrer', nomPropose: 'mes-donnees-orvel.orvel', filtre: null },
      ],
    );

    // Another computer: the transfer file is installed, then opens with the same password.
    nouveau = await ouvrirOrvel({ dialogues: [transfert] });
    assert.deepEqual(await nouveau.invoquer('installer_coffre'), { resultat: true });
    assert.deepEqual(await nouveau.invoquer('etat_coffre'), { resultat: 'verrouille' });
    assert.deepEqual(await nouveau.invoquer('ouvrir_coffre', { motDePasse: 'mot de passe' }), { resultat: {} });
    assert.deepEqual(await nouveau.invoquer('installer_coffre'), { rejet: 'coffre-deja-present' });
    const [ouverture] = await nouveau.lireJournal('dialogues.jsonl');
    assert.deepEqual(ouverture.filtre, { nom: 'Fichier de transfert ORVEL', extensions: ['orvel'] });
  } finally {
    await ancien.fermer();
    await nouveau?.fermer();
    await rm(dossier, { recursive: true, force: true });
  }
});

test('le vrai dialogue d’ouverture choisit un fichier d’échange', async () => {
  const dossier = await mkdtemp(join(tmpdir(), 'orvel-ouvrir-'));
  const fichier = join(dossier, 'paquet.orvel');
  await writeFile(fichier, paquet);
  const app = await ouvrirOrvel();
  try {
    await app.driver.executeScript(
      `window.__lu = window.orvelHote.invoquer('ouvrir_fichier_echange').then((r) => ({ resultat: r }), (e) => ({ rejet: e }));`,
    );
    const dialogue = await attendreDialogue(app.affichage);
    await donnerLeClavier(app.affichage, dialogue);
    // Ctrl+L opens the location field; Return chooses the file typed there.
    xdotool(app.affichage, 'key', 'ctrl+l');
    await attendre(300);
    xdotool(app.affichage, 'type', '--delay', '20', fichier);
    await attendre(300);
    xdotool(app.affichage, 'key', 'Return');
    const lu = await app.driver.executeAsyncScript(`const fini = arguments[0]; window.__lu.then(fini);`);
    assert.deepEqual(lu, { resultat: paquet });
  } finally {
    await app.fermer();
    await rm(dossier, { recursive: true, force: true });
  }
});

test('le vrai dialogue d’enregistrement propose le nom dans le dossier Documents', async () => {
  // The documents folder comes from the user's XDG configuration.
  const configuration = await mkdtemp(join(tmpdir(), 'orvel-config-'));
  const documents = join(configuration, 'Mes documents');
  await mkdir(documents);
  await writeFile(join(configuration, 'user-dirs.dirs'), `XDG_DOCUMENTS_DIR="${documents}"\n`);
  const app = await ouvrirOrvel({ variables: { XDG_CONFIG_HOME: configuration } });
  try {
    // A name holding a separator still saves in the folder shown, under one file name.
    const appel = await lancerEnregistrement(app, Buffer.from('contenu'), 'Évaluation DN1 2025/2026.ods');
    await donnerLeClavier(app.affichage, await attendreDialogue(app.affichage));
    xdotool(app.affichage, 'key', 'Return');

    assert.deepEqual(await appel.resultat(), { resultat: true });
    assert.equal(await readFile(join(documents, 'Évaluation DN1 2025-2026.ods'), 'utf8'), 'contenu');
    const [journal] = await app.lireJournal('dialogues.jsonl');
    assert.deepEqual(journal, { type: 'enregistrer', nomPropose: 'Évaluation DN1 2025/2026.ods', filtre: null, dossier: documents });
  } finally {
    await app.fermer();
    await rm(configuration, { recursive: true, force: true });
  }
});
