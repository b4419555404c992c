import { describe, expect, it } from 'vitest';
import {
  ajouterAuReferentiel, bandesPlanification, basculerCellule, basculerSemestreEc, colonnesPlanification, couleurValide,
  effacerDuDico, filtrerDico, fixerCode, nbEcLies, nouvelElementDico, nouvelElementVue, retirerDuReferentiel,
} from './edition';
import { ecole } from './fixtures/ecole';
import { absorb, materialize, refOf } from './modele';

const vue = () => materialize(ecole());
const colonnes = (data = vue(), sem = '') =>
  colonnesPlanification(data, sem).map((g) => `${g.nom}: ` + g.ecs.map(({ ec, colonnes }) => ec.id + '[' + colonnes.map((c) => c.sem ?? '—').join(',') + ']').join(' '));

describe('dictionary', () => {
  it('filters on code, number, name and label, accents and case aside, the filter trimmed', () => {
    const { dico } = ecole();
    expect(filtrerDico(dico.competences, '  c1. ').map((k) => k.id)).toEqual(['c1', 'c3']);
    expect(filtrerDico(dico.ecs, 'NUMERIQUE').map((k) => k.id)).toEqual(['e1']);
    expect(filtrerDico(dico.blocs, '2').map((k) => k.id)).toEqual(['b2']);
    expect(filtrerDico(dico.ues, '').length).toBe(3);
  });

  it('creates items that no referential holds, and erases them everywhere', () => {
    const data = vue();
    expect(nouvelElementDico(data, 'blocs')).toMatchObject({ num: '3', nom: '' });
    expect(nouvelElementDico(data, 'competences')).toMatchObject({ code: 'C', libelle: '' });
    expect(nouvelElementDico(data, 'ues')).toMatchObject({ nom: 'Nouvelle UE', couleur: '#9aa2ae' });
    expect(Object.values(data.refs).every((r) => r.blocs.length <= 2)).toBe(true);
    effacerDuDico(data, 'ecs', 'e1');
    expect(data.dico.ecs.map((e) => e.id)).not.toContain('e1');
    for (const d of ['dO', 'dE']) {
      const R = refOf(data, d);
      expect(R.ecs.map((e) => e.id)).not.toContain('e1');
      expect(R.competences.flatMap((k) => k.ecs!.map((l) => l.id))).not.toContain('e1');
    }
  });

  it('keeps only #RRGGBB colours', () => {
    expect(['#A1b2C3', '#fff', 'red', '#12345g', 'url(x)'].map(couleurValide)).toEqual([true, false, false, false, false]);
  });
});

describe('composing the active referential', () => {
  it('adds a competency with the block of its add row, whatever the other mention says', () => {
    const data = ecole();
    data.activeDiplome = 'dE';
    materialize(data);
    expect(ajouterAuReferentiel(data, 'competences', 'c2', '4')).toBe(true);
    expect(refOf(data, 'dE').competences.at(-1)).toEqual({ id: 'c2', bloc: '4', ecs: [{ id: 'e1', sems: ['S1', 'S3', 'S5'] }] });
    // Already held, or unknown to the dictionary: nothing changes.
    expect(ajouterAuReferentiel(data, 'competences', 'c2')).toBe(false);
    expect(ajouterAuReferentiel(data, 'ecs', 'inconnu')).toBe(false);
    expect(refOf(data, 'dE').competences).toHaveLength(2);
  });

  it('creates a new unit and course in the dictionary when the view is written back', () => {
    const data = vue();
    nouvelElementVue(data, 'ecs');
    absorb(data);
    const entree = refOf(data, 'dO').ecs.at(-1)!;
    expect(entree).toMatchObject({ ueId: 'u1', sems: [], ects: '' });
    expect(data.dico.ecs.find((e) => e.id === entree.id)).toMatchObject({ nom: 'Nouvel enseignement', couleur: '#9aa2ae' });
  });

  it('keeps course codes trimmed and semesters within the unit', () => {
    const data = vue();
    const e4 = data.ecs!.find((e) => e.id === 'e4')!;
    fixerCode(e4, '2', '  EC 4.2 ');
    fixerCode(e4, '1', '   ');
    expect(e4.codes).toEqual({ '2': 'EC 4.2' });
    // e4's unit runs no semester; e2 has no unit and may take any.
    expect(basculerSemestreEc(data, e4, 'S2')).toBe(false);
    const e2 = data.ecs!.find((e) => e.id === 'e2')!;
    expect(basculerSemestreEc(data, e2, 'S6')).toBe(true);
    expect(e2.sems).toEqual(['S1', 'S6']);
  });

  it('opens and closes one semester of a link per cell', () => {
    const data = vue();
    const c3 = data.competences!.find((k) => k.id === 'c3')!;
    expect(basculerCellule(c3, 'e1', 'S3')).toBe(true);
    expect(basculerCellule(c3, 'e1', 'S1')).toBe(true);
    expect(c3.ecs).toEqual([{ id: 'e1', sems: ['S1', 'S3'] }]);
    expect(c3.ecIds).toEqual(['e1']);
    basculerCellule(c3, 'e1', 'S1');
    expect(basculerCellule(c3, 'e1', 'S3')).toBe(false);
    expect([c3.ecs, c3.ecIds]).toEqual([[], []]);
  });
});

describe('planning table', () => {
  it('groups course columns by unit, with a last group for courses without one', () => {
    expect(colonnes()).toEqual([
      // e5 has no code: it comes last.
      'UE Ateliers: e1[S1,S2,S3,S4] e3[S1,S2,S3,S4,S5,S6] e5[S4]',
      'UE Sans semestre: e4[S1]',
      'Sans unité: e2[S1]',
    ]);
    const data = vue();
    data.ecs!.find((e) => e.id === 'e5')!.sems = [];
    expect(colonnes(data)[0]).toBe('UE Ateliers: e1[S1,S2,S3,S4] e3[S1,S2,S3,S4,S5,S6] e5[—]');
    // Under a semester filter, courses that do not run then go, and so do empty groups.
    expect(colonnes(vue(), 'S3')).toEqual(['UE Ateliers: e1[S3] e3[S3]']);
  });

  it('sorts blocks by number and puts competencies of unknown blocks last', () => {
    const data = vue();
    data.blocs!.push({ id: 'bx', num: 'x', nom: '', diplomeId: 'dO' });
    const bandes = bandesPlanification(data).map((b) => [b.bloc?.num ?? '—', b.competences.map((k) => k.code)]);
    expect(bandes).toEqual([['x', []], ['1', ['C1.1']], ['2', ['C2.1']], ['—', ['C1.2']]]);
    retirerDuReferentiel(data, 'blocs', 'b1');
    expect(bandesPlanification(data).at(-1)!.competences.map((k) => k.code)).toEqual(['C1.1', 'C1.2']);
  });

  it('counts linked courses with a ticked visible cell', () => {
    const data = vue();
    const c2 = data.competences!.find((k) => k.id === 'c2')!;
    // Links to e1 (S1, S3, S5), e2 (S1) and e4 (none ticked).
    expect(nbEcLies(c2, colonnesPlanification(data, ''))).toBe(2);
    expect(nbEcLies(c2, colonnesPlanification(data, 'S3'))).toBe(1);
  });
});
