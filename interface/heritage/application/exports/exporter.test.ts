import { strFromU8, unzipSync } from 'fflate';
import { describe, expect, it } from 'vitest';
import { charger } from '../chargement/demarrage';
import { copieProfonde } from '../commun/objets';
import { stockageMemoire } from '../etat/stockage';
import { ecole } from '../referentiel/fixtures/ecole';
import { ecoleSuivie, jourLocal } from '../suivi/fixtures/ecole-suivie';
import { exportFiche, offer } from './exporter';

// A school whose active mention is "Objet", and a saved assessment of a promotion of "Espace".
function demarrer() {
  const espace = { id: 'pE', nom: 'ESP-2026-2029', debut: 2026, diplomeId: 'dE', liste: [{ id: 'e0', prenom: 'Ana', nomFam: 'Diaz', nom: 'Ana Diaz' }], eleves: 'Ana Diaz' };
  const enregistree = {
    id: 'fE', titre: 'Relevé', semestre: 'S1', classes: ['ESP-2026-2029'], classe: 'ESP-2026-2029', items: [{ code: 'C1.1' }],
    ops: [], niveaux: ['Non', 'Oui'], res: { e0: { n: { 'one:C1.1': 1 } } },
  };
  const st = stockageMemoire({
    'dnmade.data': JSON.stringify(ecole()),
    'dnmade.promos': JSON.stringify([...ecoleSuivie().promos, espace]),
    'dnmade.fiches': JSON.stringify([enregistree]),
    'dnmade.draft': JSON.stringify({ id: 'brouillon', titre: 'En cours', items: [] }),
    'dnmade.modules': JSON.stringify({ eleves: true }),
  });
  const etat = charger(st, { horloge: () => jourLocal('2026-10-15') });
  return { st, etat };
}

describe('building a document from a saved assessment', () => {
  it('reads the record with its own mention and leaves the draft, the active mention and the projection alone', () => {
    const { st, etat } = demarrer();
    const avant = { draft: st.getItem('dnmade.draft'), data: st.getItem('dnmade.data'), F: copieProfonde(etat.F), REF: etat.REF, listes: etat.promos.map((p) => p.liste) };
    const doc = exportFiche(etat, etat.fiches[0]!, 'ods', 'rest');
    expect([doc.nom, doc.eleves]).toEqual(['S1 - ESP1 - Relevé - restitutions.ods', true]);
    const contenu = strFromU8(unzipSync(doc.octets)['content.xml']!);
    expect(contenu).toContain('<table:table table:name="Grille classe">');
    expect(contenu).toContain('C1.1 — Utiliser les outils');
    expect(contenu).toContain('Ana Diaz');
    for (const format of ['docx', 'odt', 'xlsx'] as const) {
      for (const mode of ['eval', 'rest'] as const) expect(exportFiche(etat, etat.fiches[0]!, format, mode).octets.length).toBeGreaterThan(0);
    }
    const docx = strFromU8(unzipSync(exportFiche(etat, etat.fiches[0]!, 'docx', 'rest').octets)['word/document.xml']!);
    expect(docx).toContain('Élève : Ana Diaz');
    expect([st.getItem('dnmade.draft'), st.getItem('dnmade.data'), etat.F, etat.REF, etat.DATA.activeDiplome]).toEqual([
      avant.draft, avant.data, avant.F, avant.REF, 'dO',
    ]);
    expect(etat.REF).toBe(avant.REF);
    etat.promos.forEach((p, i) => expect(p.liste).toBe(avant.listes[i]));
  });

  it('names a blank grid without the person part, and exports no students without the module', () => {
    const { etat } = demarrer();
    etat.MOD.eleves = false;
    const doc = exportFiche(etat, etat.fiches[0]!, 'xlsx', 'rest');
    expect([doc.nom, doc.eleves]).toEqual(['S1 - ESP1 - Relevé.xlsx', false]);
    expect(Object.keys(unzipSync(doc.octets)).filter((n) => n.startsWith('xl/worksheets/'))).toHaveLength(2);
  });
});

describe('handing a file to the shell', () => {
  const doc = { nom: 'S1 - x.xlsx', octets: new Uint8Array([1]), eleves: false };
  const echec = (e: unknown) => ({ save: () => Promise.reject(e) });
  it.each<[string, Parameters<typeof offer>[0], boolean, string | null]>([
    ['saved', { save: () => Promise.resolve() }, true, 'Fichier enregistré : S1 - x.xlsx'],
    ['no save channel', undefined, false, 'Téléchargement indisponible ici.'],
    ['cancelled dialog', echec(Object.assign(new Error('annulé'), { code: 'declined' })), false, null],
    ['busy', echec({ code: 'rate_limited' }), false, 'Une demande est déjà en cours, réessaie dans un instant.'],
    ['too large', echec({ code: 'too_large' }), false, 'Fichier trop volumineux pour cette destination.'],
    ['a host message', echec('disque plein'), false, "Échec de l'enregistrement : disque plein"],
    ['no text', echec({}), false, "Échec de l'enregistrement."],
  ])('%s', async (_, canal, enregistre, message) => {
    expect(await offer(canal, doc)).toEqual({ enregistre, message });
  });
});
