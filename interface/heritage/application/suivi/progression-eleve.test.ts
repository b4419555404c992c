import { describe, expect, it } from 'vitest';
import { projectRef } from '../referentiel/projection';
import type { RefProjete } from '../referentiel/types';
import type { Fiche } from './fiche-lue';
import { AUJOURDHUI, complet, ecoleSuivie, fiche } from './fixtures/ecole-suivie';
import { comparerCodes, dnPalier, parBlocEtCode, progressionEleve, seuilAcquis, type AcquisCompetence } from './progression-eleve';
import type { ContexteSuivi } from './statut';

const MAITRISE = ['Insuffisant', 'Fragile', 'Satisfaisant', 'Très bonne maîtrise'];
const ecole = ecoleSuivie();
const p25 = ecole.promos[0]!;
const REF = projectRef(ecole.data);
const ctx: ContexteSuivi = { aujourdhui: AUJOURDHUI, eleves: true, ecole };
const calcul = (fiches: Fiche[], sem = 'S3', eleveId = 'a0') =>
  progressionEleve({ REF, promo: p25, sem, eleveId, fiches, niveaux: MAITRISE, ctx });

describe('student progress in the semester', () => {
  // Listed out of date order: the planned distribution date wins over the recorded one, then the creation date.
  const fiches = [
    fiche({ id: 'wait', date: '2026-09-01', distribPrev: '2026-10-09' }),
    fiche({ id: 'disp', date: '2026-09-02', res: { a0: { ...complet(), disp: '2026-09-03' } } }),
    fiche({ id: 'nr', date: '2026-09-09', suivi: { distrib: '2026-09-04' }, res: { a0: { n: {}, nr: '2026-09-05' }, a1: complet(1) } }),
    fiche({ id: 'ok', date: '2026-09-05', res: { a0: complet(0), a1: complet(3) } }),
    fiche({ id: 'part', date: '2026-09-06', res: { a0: { n: { 'one:C1.1': 2 } } } }),
    fiche({ id: 'miss', date: '2026-09-07', res: { a2: { n: {}, nr: '2026-09-07' } } }),
    fiche({ id: 'annulee', date: '2026-09-01', annulee: '2026-09-10', res: { a0: complet() } }),
    fiche({ id: 'autre-sem', semestre: 'S2', date: '2026-09-01' }),
    fiche({ id: 'sans-lui', date: '2026-09-01', eleveIds: ['a1', 'a2'], res: { a1: complet() } }),
  ];
  const pe = calcul(fiches);

  it('gives the state of each of the student\'s assessments of the semester, in date order', () => {
    expect(pe.avancement.map((a) => [a.fiche.id, a.etat, a.remplies, a.lignes])).toEqual([
      ['disp', 'disp', 2, 2],
      ['nr', 'nr', 0, 2],
      ['ok', 'ok', 2, 2],
      ['part', 'part', 1, 2],
      // One classmate marked "Non rendu" counts as begun.
      ['miss', 'miss', 0, 2],
      ['wait', 'wait', 0, 2],
    ]);
    expect(pe.avancement[2]!.saisie).toEqual({ any: 2, full: 2, tot: 3 });
  });

  it('counts hand-ins against the class averages over every student of the promotion', () => {
    // a0 takes part in six (not the restricted one): exempted, absent, two handed in.
    expect(pe.rendus).toEqual({ tot: 6, rendu: 2, nr: 1, disp: 1 });
    // nr: a0 and a2 → 2 / 3; disp: a0 → 1 / 3.
    expect(pe.moyennes.nr).toBeCloseTo(2 / 3);
    expect(pe.moyennes.disp).toBeCloseTo(1 / 3);
    expect(calcul(fiches, 'S1').rendus).toEqual({ tot: 0, rendu: 0, nr: 0, disp: 0 });
  });
});

describe('acquisition of competencies up to the semester', () => {
  const deC = (pe: ReturnType<typeof calcul>, code: string) => pe.competences.find((c) => c.code === code)!;
  const resume = (c: AcquisCompetence) => ({
    niveaux: c.releves.map((r) => `${r.sem}:${r.niveau}`), dernier: c.dernier, acquise: c.acquise, palier: c.palier, classe: c.classe,
  });

  it('follows each competency from one assessment to the next, a group line counting for each of its codes', () => {
    const pe = calcul([
      fiche({ id: 's3', semestre: 'S3', date: '2026-10-01', res: { a0: { n: { 'one:C1.1': 1, 'op:g1': 2 } } } }),
      fiche({ id: 's1', semestre: 'S1', date: '2025-10-01', res: { a0: { n: { 'one:C1.1': 3 } } } }),
      // Six levels, brought to the four of the default scale: 5 → 3.
      fiche({ id: 's2', semestre: 'S2', date: '2026-03-01', niveaux: ['a', 'b', 'c', 'd', 'e', 'f'], items: [{ code: 'C2.1', op: '' }], ops: [], res: { a0: { n: { 'one:C2.1': 5 } } } }),
      fiche({ id: 's4', semestre: 'S4', date: '2027-03-01', res: { a0: complet(0) } }),
    ]);
    // Very good in year 1, "Fragile" in year 2: stage of year 1, not acquired.
    expect(resume(deC(pe, 'C1.1'))).toEqual({ niveaux: ['S1:3', 'S3:1'], dernier: 1, acquise: false, palier: 1, classe: null });
    expect(resume(deC(pe, 'C2.1'))).toEqual({ niveaux: ['S2:3', 'S3:2'], dernier: 2, acquise: true, palier: 2, classe: null });
    expect(resume(deC(pe, 'C1.2')).niveaux).toEqual(['S3:2']);
    expect(pe.seuil).toBe(2);
  });

  it('places the student against the class when two students or more have a level, leaving out the absent and exempted', () => {
    const base = { n: { 'one:C1.1': 0, 'op:g1': 0 } };
    const pe = calcul([
      fiche({ date: '2026-09-01', res: { a0: complet(3), a1: complet(2), a2: { ...complet(0), disp: '2026-09-01' } } }),
      fiche({ date: '2026-09-02', res: { a1: complet(1) } }),
    ]);
    // a1's last level (1) and a0's (3): mean 2, a0 above.
    expect(deC(pe, 'C1.1').classe).toEqual({ niveau: 2, eleves: 2 });
    expect(calcul([fiche({ res: { a0: complet(3), a2: { ...base, nr: '2026-09-01' } } })]).competences[0]!.classe).toBeNull();
    // Halves rounded upward: 1 and 2 → 2.
    expect(deC(calcul([fiche({ res: { a0: complet(1), a1: complet(2) } })]), 'C2.1').classe).toEqual({ niveau: 2, eleves: 2 });
  });

  it('has no record without a level entered', () => {
    expect(calcul([fiche({ res: { a0: { n: { 'one:C1.1': '' } } } })]).competences).toEqual([]);
  });
});

describe('threshold, stage labels and order', () => {
  it.each([[1, 1], [2, 1], [3, 1], [4, 2], [5, 2], [6, 3]])('on %i levels, acquired from level %i', (NL, seuil) => expect(seuilAcquis(NL)).toBe(seuil));

  it('names the DN MADE stages from the referential, else the usual names', () => {
    const ref = { meta: { niveaux: [{ annee: 3, code: 'DNO3', label: 'Autonomie' }] } } as unknown as RefProjete;
    expect([1, 2, 3, 4].map((a) => dnPalier(ref, a))).toEqual(['Initié', 'Guidé', 'Autonomie', 'Année 4']);
  });

  it('groups by bloc in numerical order and sorts codes with numbers compared as numbers', () => {
    const c = (code: string, bloc: string) => ({ code, comp: { code, bloc } }) as unknown as AcquisCompetence;
    const groupes = parBlocEtCode([c('C10.1', '10'), c('C2.10', '2'), c('C2.9', '2'), c('X', ''), c('C9.1', '9')]);
    expect(groupes.map((g) => [g.bloc, g.competences.map((x) => x.code)])).toEqual([
      ['2', ['C2.9', 'C2.10']], ['9', ['C9.1']], ['10', ['C10.1']], ['', ['X']],
    ]);
    expect(comparerCodes('C2', 'C10')).toBeLessThan(0);
  });
});
