import { describe, expect, it } from 'vitest';
import { entreesDe, type Entrees } from '../stockage/entrees';
import { calculerRetrait, cleExemple, enregistrerChargement, lireExemple, textesBilan, type InstantanesExemple } from './retrait';

const j = JSON.stringify;
const carte = (o: Record<string, unknown>): Entrees => entreesDe(Object.entries(o).map(([k, v]) => [k, typeof v === 'string' ? v : j(v)]));

// The teacher's school before the example.
const mienne = { id: 'moi', titre: 'Ma fiche', promoId: 'pm', classes: ['DNO-2024'] };
const avant = carte({
  'dnmade.fiches': [mienne],
  'dnmade.promos': [{ id: 'pm', nom: 'DNO-2024', liste: [] }],
  'dnmade.data': { etab: 'Lycée' },
  'dnmade.modules': { eleves: false },
  'orvel.identite': 'moi',
});
// What a loading adds over any state: its two assessments, its promotion, its school data.
function charge(e: Entrees): Entrees {
  const fiches = JSON.parse(e['dnmade.fiches']!).filter((f: { id: string }) => !f.id.startsWith('ex'));
  const promos = JSON.parse(e['dnmade.promos']!).filter((p: { id: string }) => p.id !== 'pex');
  return carte({
    ...e,
    'dnmade.fiches': [{ id: 'ex1', promoId: 'pex', classes: ['EX'] }, { id: 'ex2', promoId: 'pex' }, ...fiches],
    'dnmade.promos': [...promos, { id: 'pex', nom: 'EX', liste: [{ id: 's1' }] }],
    'dnmade.data': { etab: 'Lycée', enseignants: ['fictif'] },
    'dnmade.modules': { eleves: true },
  });
}
function charger(e: Entrees): Entrees {
  const apres = charge(e);
  apres[cleExemple] = j(enregistrerChargement(lireExemple(e[cleExemple]), e, apres));
  return apres;
}
const fiches = (e: Entrees) => JSON.parse(e['dnmade.fiches']!).map((f: { id: string }) => f.id);
const retrait = (e: Entrees) => calculerRetrait(e, lireExemple(e[cleExemple])!);

describe('example removal', () => {
  it('restores the state before a first loading, journal stamps of the example gone', () => {
    const e = charger(avant);
    e['orvel.modifications'] = j({ ex1: { le: 't', par: 'x' }, moi: { le: 't', par: 'y' } });
    const { entrees, bilan } = retrait(e);
    expect(bilan).toEqual({ evaluationsRetirees: 2, promotionsRetirees: 1, promotionsGardees: 0, etablissementConserve: false });
    expect({ ...entrees, 'orvel.modifications': undefined }).toEqual({ ...avant, 'orvel.modifications': undefined });
    expect(JSON.parse(entrees['orvel.modifications']!)).toEqual({ moi: { le: 't', par: 'y' } });
    expect(textesBilan(bilan).at(-1)).toBe("L'établissement et le référentiel reviennent à leur état d'avant l'exemple.");
  });

  it('loaded twice, keeps what the teacher made between the two loadings', () => {
    const une = charger(avant);
    // Between the loadings: a new assessment, a new promotion, a renamed promotion of theirs.
    const entre = carte({
      ...une,
      'dnmade.fiches': [...JSON.parse(une['dnmade.fiches']!), { id: 'moi2', promoId: 'pm2' }],
      'dnmade.promos': [{ id: 'pm', nom: 'DNO-2024', liste: [{ id: 'vrai' }] }, { id: 'pex', nom: 'EX', liste: [{ id: 's1' }] }, { id: 'pm2', nom: 'N' }],
    });
    const deux = charger(entre);
    const { entrees, bilan } = retrait(deux);
    expect(fiches(entrees)).toEqual(['moi', 'moi2']);
    expect(JSON.parse(entrees['dnmade.promos']!)).toEqual([{ id: 'pm', nom: 'DNO-2024', liste: [{ id: 'vrai' }] }, { id: 'pm2', nom: 'N' }]);
    expect(bilan.promotionsRetirees).toBe(1);
    expect(entrees['dnmade.data']).toBe(avant['dnmade.data']);
  });

  it('keeps an example promotion the teacher attached an assessment to, and a school they changed', () => {
    const e = charger(avant);
    e['dnmade.fiches'] = j([...JSON.parse(e['dnmade.fiches']!), { id: 'moi3', classes: ['EX'] }]);
    e['dnmade.data'] = j({ etab: 'Autre lycée', enseignants: ['fictif'] });
    const { entrees, bilan } = retrait(e);
    expect(bilan).toEqual({ evaluationsRetirees: 2, promotionsRetirees: 0, promotionsGardees: 1, etablissementConserve: true });
    expect(fiches(entrees)).toEqual(['moi', 'moi3']);
    expect(entrees['dnmade.data']).toBe(e['dnmade.data']);
    expect(entrees['dnmade.modules']).toBe(avant['dnmade.modules']);
    expect(entrees[cleExemple]).toBeUndefined();
    expect(textesBilan(bilan)).toContain("1 promotion(s) d'exemple sont gardées, car vos évaluations s'y rattachent.");
  });

  it.each([
    ['not JSON', '{', null],
    ['a member not an object', j({ avant: [], apres: {} }), null],
    ['non-string members dropped', j({ avant: { a: 'x', b: 1 }, apres: {} }), { avant: { a: 'x' }, apres: {} }],
  ])('reads a stored record: %s', (_, texte, attendu) => {
    const lu = lireExemple(texte) as InstantanesExemple | null;
    expect(lu === null ? null : { avant: { ...lu.avant }, apres: { ...lu.apres } }).toEqual(attendu);
  });
});
