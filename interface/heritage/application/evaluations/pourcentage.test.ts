import { describe, expect, it } from 'vitest';
import { ECHELLE_RETIREE, echellesProposees, lireNiveauxLibres, niveauxDe, normaliserEchelles, PRESETS } from './echelles';
import { nivColor, nivColorHex, pctBounds, pctClavier, pctLvl, pctOf, pctSnap, pctTxt } from './pourcentage';

const arrondis = (t: number[]) => t.map((x) => Math.round(x * 100) / 100);

describe('percent model', () => {
  it.each([
    [1, [0, 100]],
    [2, [0, 50, 100]],
    [3, [0, 20, 80, 100]],
    [4, [0, 15, 50, 85, 100]],
    [5, [0, 12, 37.33, 62.67, 88, 100]],
    [6, [0, 10, 30, 50, 70, 90, 100]],
  ])('places the band boundaries of %i levels', (N, t) => expect(arrondis(pctBounds(N))).toEqual(t));

  it('puts a position on a boundary in the upper level', () => {
    expect([0, 14, 14.999, 15, 49.9, 50, 84, 85, 100].map((p) => pctLvl(p, 4))).toEqual([0, 0, 0, 1, 1, 2, 2, 3, 3]);
    // Computed boundaries carry rounding errors: 37.333… and 62.666….
    expect([37, 38, pctBounds(5)[2]!, 62.6666666666, 63, 88].map((p) => pctLvl(p, 5))).toEqual([1, 2, 2, 3, 3, 4]);
    expect([0, 49, 50, 100].map((p) => pctLvl(p, 2))).toEqual([0, 0, 1, 1]);
    expect([0, 100].map((p) => pctLvl(p, 1))).toEqual([0, 0]);
  });

  it('snaps a release to 0 in the first level, 100 in the last, a whole number between', () => {
    expect([10, 90, 42.5, 15, 84.4].map((p) => pctSnap(p, 4))).toEqual([0, 100, 43, 15, 84]);
    expect([0, 49, 50, 99].map((p) => pctSnap(p, 2))).toEqual([0, 0, 100, 100]);
    expect([0, 50].map((p) => pctSnap(p, 1))).toEqual([100, 100]);
  });

  it('shows the stored position only when it agrees with the stored level', () => {
    const r = { n: { a: 2, b: 2, c: 1, d: '', e: 0, f: 3, g: '2', h: 'abc' }, p: { a: 60, b: 20 } };
    const vus = ['a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'absente'].map((k) => pctOf(r, k, 4));
    expect(vus).toEqual([60, 68, 33, null, 0, 100, 68, null, null]);
    expect([1, 2, 3].map((v) => pctOf({ n: { k: v } }, 'k', 5))).toEqual([25, 50, 75]);
    expect(pctOf({ n: { k: 7 } }, 'k', 4)).toBe(100);
  });

  it('names the level of a position, or nothing', () => {
    const niveaux = niveauxDe('maitrise');
    expect([null, 0, 15, 100].map((p) => pctTxt(p, niveaux))).toEqual(['', 'Insuffisant', 'Fragile', 'Très bonne maîtrise']);
    expect(pctTxt(100, ['Seul'])).toBe('Seul');
    expect(pctTxt(100, [])).toBe('');
  });

  it('moves with the keyboard by 1, or 10 with Shift, and jumps out of the end levels', () => {
    const k = (v: number | null, t: string, shift = false, N = 4) => pctClavier(v, t, shift, N);
    expect([k(null, 'ArrowRight'), k(0, 'ArrowRight'), k(40, 'ArrowUp'), k(40, 'ArrowUp', true), k(84, 'ArrowRight')]).toEqual([0, 15, 41, 50, 100]);
    expect([k(null, 'ArrowLeft'), k(100, 'ArrowLeft'), k(100, 'ArrowDown', true), k(15, 'ArrowLeft'), k(20, 'ArrowLeft', true)]).toEqual([0, 84, 75, 0, 0]);
    expect([k(30, 'Home'), k(30, 'End'), k(30, 'Delete'), k(30, 'Backspace'), k(30, 'Enter'), k(30, 'a')]).toEqual([0, 100, null, null, undefined, undefined]);
    expect(k(0, 'ArrowRight', false, 2)).toBe(100);
    expect([k(100, 'Home', false, 1), k(0, 'ArrowRight', false, 1)]).toEqual([0, 100]);
  });

  it('sets a level by its number, at the middle of its band', () => {
    const k = (t: string, N: number) => pctClavier(null, t, false, N);
    expect(['1', '2', '3', '4', '5', '0'].map((t) => k(t, 4))).toEqual([0, 33, 68, 100, undefined, undefined]);
    expect(['2', '3', '4'].map((t) => k(t, 5))).toEqual([25, 50, 75]);
    expect([k('1', 1), k('2', 2), k('2', 1)]).toEqual([100, 100, undefined]);
    // The level a digit gives is the level shown.
    expect(['1', '2', '3', '4'].map((t) => pctLvl(k(t, 4)!, 4))).toEqual([0, 1, 2, 3]);
  });

  it('colours levels from red to green', () => {
    expect([0, 1, 2, 3].map((i) => nivColor(i, 4))).toEqual([
      'hsl(8, 58%, 56%)', 'hsl(54, 58%, 56%)', 'hsl(99, 58%, 56%)', 'hsl(145, 58%, 56%)',
    ]);
    expect(nivColor(0, 1)).toBe('hsl(145, 58%, 56%)');
    expect(nivColorHex(0, 4)).toMatch(/^#[0-9a-f]{6}$/);
    expect(nivColorHex(3, 4)).toBe('#4ed084');
  });
});

describe('scales', () => {
  it('keep their order, and never offer the retired one', () => {
    expect(PRESETS.map((p) => p.cle)).toEqual(['maitrise', 'acq', 'dn', 'note', 'libre']);
    expect(echellesProposees().map((p) => p.cle)).not.toContain(ECHELLE_RETIREE);
  });

  it.each([
    [undefined, ['maitrise'], 'maitrise'],
    ['texte', ['maitrise'], 'maitrise'],
    [{ actifs: ['dn'] }, ['maitrise'], 'maitrise'],
    [{ actifs: 'acq' }, ['maitrise'], 'maitrise'],
    [{ actifs: ['acq', 'note'], def: 'maitrise' }, ['acq', 'note'], 'acq'],
    [{ actifs: ['note', 'maitrise'], def: 'acq' }, ['note', 'maitrise'], 'maitrise'],
    [{ actifs: ['note', 'libre'], def: 'libre' }, ['note', 'libre'], 'libre'],
  ])('normalise the stored settings %j', (lu, actifs, def) => {
    expect(normaliserEchelles(lu)).toMatchObject({ actifs, def });
  });

  it('take the custom levels for the custom scale, as a copy', () => {
    const ech = normaliserEchelles({ actifs: ['libre'], libre: ['Bof', 'Bien', 'Top'] });
    const niveaux = niveauxDe('libre', ech);
    expect(niveaux).toEqual(['Bof', 'Bien', 'Top']);
    niveaux.push('x');
    expect(ech.libre).toEqual(['Bof', 'Bien', 'Top']);
    expect(niveauxDe('libre', normaliserEchelles({ libre: [] }))).toEqual(['À compléter']);
    expect(pctTxt(pctSnap(55, 3), niveauxDe('libre', ech))).toBe('Bien');
    expect(lireNiveauxLibres(' Bof //  Top / ')).toEqual(['Bof', 'Top']);
    expect(lireNiveauxLibres(' / ')).toBeNull();
  });
});
