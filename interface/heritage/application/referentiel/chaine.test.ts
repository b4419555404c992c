import { describe, expect, it } from 'vitest';
import { chaine, hauteurNoeud, lignes, placer, restentEnPlace, sousLigne, type Pivot } from './chaine';
import type { FiltreElement } from './exploration';
import type { VueComp, VueEc } from './types';

const ec = (id: string, ueId: string, sems: string[], codes: Record<string, string>): VueEc =>
  ({ id, nom: 'Cours ' + id, couleur: '#112233', ueId, sems, ects: '', codes });
const comp = (id: string, code: string, liens: [string, string[]][]): VueComp =>
  ({ id, code, libelle: 'Compétence ' + code, bloc: code.slice(1, code.indexOf('.')), ecs: liens.map(([i, sems]) => ({ id: i, sems })), ecIds: [], diplomeId: 'd1' });

// C4.1 lives in S1–S2 on e1 only; C1.2 in S3 on e2 and e3; C1.1 on e3 without its own semesters (so S3).
const vue = {
  activeDiplome: 'd1',
  diplomes: [{ id: 'd1', nom: 'DN MADE', mention: 'Objet' }, { id: 'd2', nom: 'DN MADE', mention: 'Espace' }],
  ues: [{ id: 'u1', nom: 'UE A', code: '', couleur: '#445566', sems: [], diplomeId: 'd1' }, { id: 'u2', nom: 'UE B', code: '', couleur: '#665544', sems: [], diplomeId: 'd1' }],
  ecs: [ec('e3', 'u2', ['S3'], { '2': 'EC 2' }), ec('e1', 'u1', ['S1', 'S2'], { '1': 'EC 1' }), ec('e2', 'u1', ['S3', 'S4'], { '2': 'EC 5' })],
  competences: [comp('c41', 'C4.1', [['e1', ['S1', 'S2']]]), comp('c12', 'C1.2', [['e2', ['S3']], ['e3', ['S3']]]), comp('c11', 'C1.1', [['e3', []]])],
};
const colonnes = (pivot: Pivot | null, filtre: FiltreElement | null = null) => {
  const c = chaine(vue, filtre, pivot);
  return [c.pivot?.kind + ':' + c.pivot?.id, ...Object.values(c.colonnes).map((col) => col.map((x) => x.id).join(' '))];
};

describe('linked columns', () => {
  it('follows one competency to its semesters, course, unit and the active diploma', () => {
    expect(colonnes({ kind: 'comp', id: 'c41' })).toEqual(['comp:c41', 'c41', 'S1 S2', 'e1', 'u1', 'd1']);
  });

  it('around a semester, lists its competencies by block and code and its courses by unit then code', () => {
    const c = chaine(vue, null, { kind: 'sem', id: 'S3' });
    expect(colonnes({ kind: 'sem', id: 'S3' })).toEqual(['sem:S3', 'c11 c12', 'S3', 'e2 e3', 'u1 u2', 'd1']);
    expect(c.liens.comp).toEqual([['c11', 'S3'], ['c12', 'S3']]);
    expect(c.liens.sem).toEqual([['S3', 'e2'], ['S3', 'e3']]);
  });

  it('keeps only real competency–semester–course triplets around a course', () => {
    // e2 runs S3 and S4, but only C1.2 is linked to it, in S3: C1.1 (S3 through e3) and S4 drop out.
    const c = chaine(vue, null, { kind: 'ec', id: 'e2' });
    expect(colonnes({ kind: 'ec', id: 'e2' })).toEqual(['ec:e2', 'c12', 'S3', 'e2', 'u1', 'd1']);
    expect(c.liens.sem).toEqual([['S3', 'e2']]);
  });

  it('restricts every list to the element filter', () => {
    const c = chaine(vue, { kind: 'bloc', value: '4' }, null);
    expect(c.listes.sem.map((s) => s.id)).toEqual(['S1', 'S2']);
    expect(colonnes(null, { kind: 'bloc', value: '4' })).toEqual(['comp:c41', 'c41', 'S1 S2', 'e1', 'u1', 'd1']);
    expect(chaine(vue, { kind: 'ec', value: 'e3' }, null).listes.ue.map((u) => u.id)).toEqual(['u2']);
    expect(chaine(vue, { kind: 'comp', value: 'C9.9' }, null).pivot).toBeNull();
  });

  it('falls back to the first element, or to the competency column, when the stored pivot is gone', () => {
    expect(colonnes({ kind: 'ec', id: 'parti' })[0]).toBe('ec:e1');
    expect(colonnes({ kind: 'ue', id: 'u1' }, { kind: 'ue', value: 'UE B' })[0]).toBe('ue:u2');
    expect(colonnes({ kind: 'sem', id: 'S1' }, { kind: 'comp', value: 'C1.1' })[0]).toBe('sem:S3');
    expect(colonnes({ kind: 'dip', id: 'd2' })).toEqual(['dip:d1', 'c41 c11 c12', 'S1 S2 S3', 'e1 e2 e3', 'u1 u2', 'd1']);
  });
});

describe('column placement', () => {
  it('stacks the tallest column and centres the others on their related nodes, never overlapping', () => {
    // Column 0 is the tallest: 3 nodes of 40; column 1 holds one node related to the last two.
    const { boites, hauteur, largeur } = placer(
      [[40, 40, 40], [34], [236], [34], [34]], [['a', 'b', 'c'], ['s'], ['p'], ['u'], ['d']], 2,
      [[['b', 's'], ['c', 's']], [['s', 'p']], [['p', 'u']], [['u', 'd']]],
    );
    const [a, b, c] = boites[0]!.map((x) => x.y) as [number, number, number];
    expect([b - a, c - b]).toEqual([51, 51]);
    expect(boites[1]![0]!.y + 17).toBe((b + 20 + c + 20) / 2);
    expect(boites[2]![0]!.y + 118).toBe(boites[1]![0]!.y + 17);
    expect(boites[2]![0]!.l).toBe(238);
    // The pivot's selector rises above the stacked column: all is shifted so it starts at 44.
    expect(Math.min(...boites.flat().map((x) => x.y))).toBe(44);
    expect(boites[2]![0]!.y).toBe(44);
    expect(hauteur).toBe(Math.max(...boites.flat().map((b) => b.y + b.h)) + 22);
    expect(largeur).toBe(10 + 172 * 4 + 238 + 30 * 4 + 10);
  });

  it('sizes nodes and cuts long labels', () => {
    expect(hauteurNoeud({ code: 'C4.1', label: ['a', 'b', 'c'] })).toBe(13 + 37.5 + 14);
    expect(hauteurNoeud({ label: ['a'] })).toBe(34);
    expect(lignes('Concevoir un projet de design complet et argumenté', 12, 2)).toEqual(['Concevoir un', 'projet de…']);
    expect(sousLigne('x'.repeat(33))).toBe('x'.repeat(31) + '…');
  });
});

describe('reordering the map', () => {
  // The nodes left in place must keep the wanted order, and as many as possible stay.
  it.each([
    { places: [0, 1, 2, 3], reste: [true, true, true, true] },
    { places: [1, 2, 3, 0], reste: [true, true, true, false] },
    { places: [3, 0, 1, 2], reste: [false, true, true, true] },
    { places: [-1, 4, -1, 7, 5, 6], reste: [false, true, false, false, true, true] },
    { places: [2, 1, 0], reste: [false, false, true] },
    { places: [-1, -1], reste: [false, false] },
    { places: [], reste: [] },
  ])('keeps the longest run already in order: $places', ({ places, reste }) => {
    expect(restentEnPlace(places)).toEqual(reste);
  });
});
