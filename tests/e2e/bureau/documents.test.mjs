import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';
import { ouvrirOrvel } from '../outils/bureau.mjs';
import { lancerEnregistrement } from './dialogues-outils.mjs';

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
