import { describe, expect, it } from 'vitest';
import {
  cellulesEc, compsFiltrees, groupesEc, groupPairs, refFilter, refPairs, surligner, type ContexteGroupes, type FiltreElement, type Recherche,
} from './exploration';
import { ecole } from './fixtures/ecole';
import { materialize } from './modele';
import { projectRef } from './projection';
import type { RefProjete } from './types';

const vue = materialize(ecole());
const REF = projectRef(vue);
const tout: Recherche = { q: '', annee: '*', sems: [] };
const paires = (q: string, f: FiltreElement | null = null, r: Partial<typeof tout> = {}) =>
  refPairs(REF, f, { ...tout, ...r, q }).map((p) => `${p.comp.code} ${p.sem} ${p.ec}`);

describe('element filter', () => {
  it('reads an unknown kind or a course that left the view as no filter', () => {
    expect(refFilter({ kind: 'x' as 'ue', value: 'a' }, vue)).toBeNull();
    expect(refFilter({ kind: 'ec', value: 'parti' }, vue)).toBeNull();
    expect(refFilter({ kind: 'ec', value: 'e1' }, vue)).toEqual({ kind: 'ec', value: 'e1' });
  });

  it('groups courses by unit in view order, by code, with "Sans UE" last except under a unit filter', () => {
    const noms = (f: FiltreElement | null) => groupesEc(vue, f).map((g) => g.nom + ':' + g.ecs.map((e) => e.id).join(','));
    expect(noms(null)).toEqual(['UE Ateliers:e1,e3,e5', 'UE Sans semestre:e4', 'Sans UE:e2']);
    expect(noms({ kind: 'ue', value: 'UE Ateliers' })).toEqual(['UE Ateliers:e1,e3,e5']);
    expect(noms({ kind: 'ec', value: 'e2' })).toEqual(['Sans UE:e2']);
    expect(noms({ kind: 'ec', value: 'e4' })).toEqual(['UE Sans semestre:e4']);
  });

  it('keeps the competencies of a course, unit or block, sorted by block then code', () => {
    const codes = (f: FiltreElement | null) => compsFiltrees(REF, f).map((k) => k.code);
    expect(codes(null)).toEqual(['C1.1', 'C2.1', 'C1.2']);
    expect(codes({ kind: 'ec', value: 'e5' })).toEqual(['C1.1']);
    expect(codes({ kind: 'ue', value: 'UE Ateliers' })).toEqual(['C1.1', 'C2.1']);
    expect(codes({ kind: 'bloc', value: '2' })).toEqual(['C2.1']);
  });
});

describe('course cells', () => {
  it('merges consecutive semesters sharing a code and dots where the course does not run', () => {
    const e1 = vue.ecs!.find((e) => e.id === 'e1')!;
    expect(cellulesEc(e1)).toEqual([
      { sems: ['S1', 'S2'], code: 'EC 2.3' }, { sems: ['S3', 'S4'], code: 'EC 10.3' },
      { sems: ['S5'], code: null }, { sems: ['S6'], code: null },
    ]);
    expect(cellulesEc({ sems: ['S2', 'S3', 'S5'], codes: {} })).toEqual([
      { sems: ['S1'], code: null }, { sems: ['S2', 'S3'], code: '' }, { sems: ['S4'], code: null },
      { sems: ['S5'], code: '' }, { sems: ['S6'], code: null },
    ]);
  });
});

describe('search', () => {
  it('finds through the compact form only beyond one character, keeping the full stop', () => {
    // The unnamed course is named by its codes "EC 2.3 · EC 10.3", so all its entries match.
    expect(paires('ec10.3')).toEqual(['C2.1 S3 EC 10.3', 'C1.1 S2 EC 2.3', 'C1.1 S4 EC 10.3', 'C1.1 S6 EC 2.3', 'C1.1 S3 EC 10.3', 'C1.1 S4 EC 10.3']);
    expect(paires('ec103')).toEqual([]);
    expect(paires('.')).toHaveLength(10);
  });

  it('keeps only the matching entries of a competency that does not match by itself', () => {
    // C1.1 matches by its label and block; C2.1 only through its course "Outils numériques".
    expect(paires('OUTILS')).toEqual([
      'C2.1 S1 EC 2.3', 'C2.1 S3 EC 10.3',
      'C1.1 S2 EC 2.3', 'C1.1 S4 EC 10.3', 'C1.1 S6 EC 2.3', 'C1.1 S1 EC 2.3', 'C1.1 S2 EC 2.3',
      'C1.1 S3 EC 10.3', 'C1.1 S4 EC 10.3', 'C1.1 S4 Stage',
    ]);
    expect(paires('stage')).toEqual(['C1.1 S4 Stage']);
  });

  it('applies element, year and semester filters per entry', () => {
    expect(paires('', null, { annee: 2, sems: ['S1'] })).toEqual([]);
    expect(paires('', { kind: 'ec', value: 'e5' })).toEqual(['C1.1 S4 Stage']);
    expect(paires('', { kind: 'bloc', value: '2' }, { sems: ['S3'] })).toEqual(['C2.1 S3 EC 10.3']);
    expect(paires('', null, { annee: 3 })).toEqual(['C1.1 S6 EC 2.3']);
  });

  it('highlights the first match in the original text, accents and decomposed forms included', () => {
    expect(surligner('Énergie', 'ene')).toEqual({ avant: '', trouve: 'Éne', apres: 'rgie' });
    expect(surligner('Une E\u0301nergie', 'éner')).toEqual({ avant: 'Une ', trouve: 'E\u0301ner', apres: 'gie' });
    expect(surligner('abc', 'x')).toBeNull();
    expect(surligner('abc', '  ')).toBeNull();
  });
});

describe('search groups', () => {
  // A unit whose courses are all absent from the projection sorts last (order 99).
  const ref: RefProjete = {
    meta: { diplome: 'd', diplomeNom: 'DN', mention: 'M', blocTint: '#D1F1DA', niveaux: [] },
    blocs: [{ num: '1', nom: 'Créer' }],
    ues: [{ nom: 'UE A', couleur: '#112233', code: '', sems: [] }, { nom: 'UE B', couleur: '#445566', code: '', sems: [] }],
    ecs: [{ id: 'e1', nom: 'Dessin', couleur: '#778899', codes: { '1': 'EC 2' }, ue: 'UE B', sems: ['S1'] }],
    competences: [
      { code: 'C1.2', libelle: 'Deux', bloc: '1', ecs: [
        { ec: 'EC 10', id: 'x', nom: 'Ailleurs', couleur: '#000000', ue: 'UE A', sem: 'S3', dn: 'DN2' },
        { ec: 'EC 2', id: 'e1', nom: 'Dessin', couleur: '#778899', ue: 'UE B', sem: 'S1', dn: 'DN1' },
      ] },
      { code: 'C1.1', libelle: 'Un', bloc: '1', ecs: [{ ec: 'EC 2', id: 'e1', nom: 'Dessin', couleur: '#778899', ue: 'UE B', sem: 'S2', dn: 'DN1' }] },
    ],
  };
  const ctx: ContexteGroupes = { niveaux: false, anneeCode: (a) => 'DN' + a, niveauLabel: () => 'Initié', diplome: 'DN mention M' };
  const groupes = (g: string, c = ctx) =>
    groupPairs(ref, refPairs(ref, null, tout), g, c).map((x) =>
      `${x.label} | ${x.sous} | ` + x.lignes.map((l) => `${l.comp.code}[${l.sems.join(' ')}](${l.ecs.map((e) => e.code).join(' ')})`).join(' '));

  it('orders groups by their key and lists each competency once with its semesters and codes', () => {
    expect(groupes('ue')).toEqual(['UE B | Unité d\'enseignement | C1.1[S2](EC 2) C1.2[S1](EC 2)', 'UE A | Unité d\'enseignement | C1.2[S3](EC 10)']);
    expect(groupes('bloc')).toEqual(['Bloc 1 | Créer | C1.1[S2](EC 2) C1.2[S1 S3](EC 2 EC 10)']);
    expect(groupes('inconnu')).toEqual(groupes('bloc'));
    expect(groupes('ec')).toEqual(['EC 2 | Dessin · UE B | C1.1[S2](EC 2) C1.2[S1](EC 2)', 'EC 10 | Ailleurs · UE A | C1.2[S3](EC 10)']);
    expect(groupes('semestre')).toEqual(['S1 | Année 1 | C1.2[S1](EC 2)', 'S2 | Année 1 | C1.1[S2](EC 2)', 'S3 | Année 2 | C1.2[S3](EC 10)']);
    expect(groupes('liste')).toEqual(['Toutes les compétences | DN mention M | C1.1[S2](EC 2) C1.2[S1 S3](EC 2 EC 10)']);
  });

  it('words year groups with the year levels only when they are shown', () => {
    expect(groupes('annee')).toEqual(['Année 1 | Semestres S1 et S2 | C1.1[S2](EC 2) C1.2[S1](EC 2)', 'Année 2 | Semestres S3 et S4 | C1.2[S3](EC 10)']);
    expect(groupes('annee', { ...ctx, niveaux: true })[0]).toMatch(/^Année 1 \| DN1 · Initié \|/);
    expect(groupes('semestre', { ...ctx, niveaux: true })[2]).toMatch(/^S3 \| Année 2 · DN2 \|/);
  });
});
