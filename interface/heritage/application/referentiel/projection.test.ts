import { describe, expect, it } from 'vitest';
import { ecole } from './fixtures/ecole';
import { absorb, materialize, refOf } from './modele';
import { computeREF, projectRef, projeterReferentiel } from './projection';
import { compsFor, ecsOfSem, uesOfSem } from './requetes';

const entrees = (code: string, data = materialize(ecole())) =>
  projectRef(data).competences.find((k) => k.code === code)!.ecs.map((e) => `${e.sem} ${e.ec} ${e.nom} ${e.dn}`);

describe('projection of a referential', () => {
  it('keeps a link only where the course and its unit run, with the code of each year', () => {
    // e1 runs S1–S4, linked on S1, S3, S5: S5 is dropped; e2 has no unit, e4's unit runs no semester.
    expect(entrees('C2.1')).toEqual(['S1 EC 2.3 Outils numériques DNO1', 'S3 EC 10.3 Outils numériques DNO2']);
  });

  it('takes the course semesters for a link without any, and the first code for a year without one', () => {
    // e3 has no name and codes for years 1 and 2 only: its name is its code label, S6 uses its first code.
    expect(entrees('C1.1')).toEqual([
      'S2 EC 2.3 EC 2.3 · EC 10.3 DNO1',
      'S4 EC 10.3 EC 2.3 · EC 10.3 DNO2',
      'S6 EC 2.3 EC 2.3 · EC 10.3 DNO3',
      'S1 EC 2.3 Outils numériques DNO1',
      'S2 EC 2.3 Outils numériques DNO1',
      'S3 EC 10.3 Outils numériques DNO2',
      'S4 EC 10.3 Outils numériques DNO2',
      'S4 Stage Stage DNO2',
    ]);
  });

  it('leaves out courses without a retained unit and entries without dictionary item', () => {
    const REF = projectRef(materialize(ecole()));
    expect(REF.ecs.map((c) => c.id)).toEqual(['e1', 'e3', 'e4', 'e5']);
    expect(REF.ues.map((u) => u.sems.length)).toEqual([6, 0]);
    expect(REF.meta).toMatchObject({ diplome: 'DN MADE mention Objet', diplomeNom: 'DN MADE', mention: 'Objet' });
    expect(REF.competences.map((k) => [k.code, k.bloc])).toEqual([['C2.1', '2'], ['C1.1', '1'], ['C1.2', '9']]);
  });

  it('names the years after the typed year-level codes', () => {
    const data = ecole();
    data.niveaux = [{ annee: 2, code: ' N2 ', label: 'Guidé' }];
    expect(entrees('C2.1', materialize(data))).toEqual(['S1 EC 2.3 Outils numériques DNO1', 'S3 EC 10.3 Outils numériques N2']);
  });

  it('answers the semester queries in code order', () => {
    const REF = projectRef(materialize(ecole()));
    expect(compsFor(REF, 'S4').map((k) => k.code)).toEqual(['C1.1']);
    expect(ecsOfSem(REF, 'S4').map((r) => r.ec)).toEqual(['EC 10.3', 'Stage']);
    expect(uesOfSem(REF, 'S1')).toEqual(['UE Ateliers']);
  });

  it('falls back to the working referential when the draft version cannot be projected', () => {
    const data = materialize(ecole());
    const casse = { snap: { ues: 'rien', ecs: [null, 4], blocs: {}, competences: [{ id: 'c1', ecs: 'x' }] } };
    expect(() => computeREF(data, () => casse as never)).not.toThrow();
    const viaVersion = computeREF(data, () => ({ id: 'v1', date: '', note: '', snap: { ues: [], ecs: [], blocs: [], competences: [{ id: 'c1' }] } }));
    expect(viaVersion.competences.map((k) => k.code)).toEqual(['C1.1']);
  });
});

describe('working view', () => {
  it('shares no array with the stored referential and writes edits back to the dictionary', () => {
    const data = materialize(ecole());
    data.ecs![0]!.sems.push('S5');
    data.ecs![0]!.codes['3'] = 'EC 18.3';
    expect(refOf(data, 'dO').ecs[0]!.sems).toEqual(['S1', 'S2', 'S3', 'S4']);
    data.ecs![0]!.nom = 'Numérique';
    data.competences!.push({ id: '', code: 'C9.9', libelle: 'Nouvelle', bloc: '', ecs: [], ecIds: [], diplomeId: 'dO' });
    absorb(data);
    expect(data.dico.ecs.find((e) => e.id === 'e1')!.nom).toBe('Numérique');
    expect(refOf(data, 'dO').ecs[0]).toMatchObject({ sems: ['S1', 'S2', 'S3', 'S4', 'S5'], codes: { '3': 'EC 18.3' } });
    const nouvelle = refOf(data, 'dO').competences.at(-1)!;
    expect(nouvelle.id).toMatch(/^c[0-9a-z]{11}$/);
    expect(data.dico.competences.find((c) => c.id === nouvelle.id)!.code).toBe('C9.9');
    // The renamed course shows in the other mention too.
    expect(projeterReferentiel(data, 'dE', '')!.ecs[0]!.nom).toBe('Numérique');
  });
});

describe('projeterReferentiel', () => {
  it('projects another mention or a version without touching the active view', () => {
    const data = materialize(ecole());
    data.versions = { dE: [{ id: 'v1', date: '2026-01-10', note: '', snap: { ues: [{ id: 'u3' }], ecs: [], blocs: [], competences: [] } }] };
    const avant = JSON.stringify(data);
    expect(projeterReferentiel(data, 'inconnu', '')).toBeNull();
    const travail = projeterReferentiel(data, 'dE', 'v-inconnue')!;
    expect(travail.meta.diplome).toBe('DN MADE mention Espace');
    expect(travail.competences[0]!.ecs[0]).toMatchObject({ ec: 'EC 1.1', dn: 'ESP1' });
    const version = projeterReferentiel(data, 'dE', 'v1')!;
    expect(version.ues.map((u) => u.nom)).toEqual(['UE Autre']);
    expect(version.ecs).toEqual([]);
    version.meta.niveaux.push({ annee: 9, code: '', label: '' });
    expect(JSON.stringify(data)).toBe(avant);
  });
});
