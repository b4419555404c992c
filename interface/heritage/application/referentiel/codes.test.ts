import { describe, expect, it } from 'vitest';
import { normaliserComparaison, sansAccents } from '../../../src/commun/texte';
import { normMigration, squash, tidy } from '../commun/texte';
import { anneeOf, ecCodeShort, ecNum, trierParNum } from './codes';
import { hueOf } from './couleurs';
import { anneeCode, autoDipCode } from './nommage';

describe('codes and names', () => {
  it.each([
    ['EC 11.2', 1102], ['C4.1', 401], ['EC 4', 400], ['EC 12', 1200], ['EC 11.4', 1104], ['EC 2.10', 210], ['NE', 9999], ['', 9999],
  ])('ecNum(%j) = %i', (code, n) => expect(ecNum(code)).toBe(n));

  it('sorts by ordering number, ties in their order, codes without digits last', () => {
    expect(trierParNum(['NE', 'EC 12', 'EC 11.4', 'EC 2.10', 'EC 2.9', 'EC 12'], (c) => c)).toEqual(
      ['EC 2.9', 'EC 2.10', 'EC 11.4', 'EC 12', 'EC 12', 'NE']);
  });

  it('names semesters, years and diplomas', () => {
    expect(['S1', 'S2', 'S3', 'S4', 'S5', 'S6', 'S7', ''].map(anneeOf)).toEqual([1, 1, 2, 2, 3, 3, 1, 1]);
    expect(ecCodeShort({ codes: { '1': 'EC 2.3', '2': 'EC 10.3', '3': 'ec18.3' } })).toBe('EC 2.3 · 10.3 · 18.3');
    expect(autoDipCode('DN MADE', 'Objet')).toBe('DNO');
    expect(autoDipCode(' 3-é lan', 'ïle')).toBe('ÉLÏ');
    const data = { diplomes: [{ id: 'd', nom: 'DN MADE', mention: 'Objet', code: ' OBJ ' }], niveaux: [], activeDiplome: 'd' };
    expect(anneeCode(data, 2)).toBe('OBJ2');
    expect(anneeCode({ ...data, niveaux: [{ annee: 2, code: 'DEUX', label: '' }] }, 2)).toBe('DEUX');
  });

  it('keeps the three text normalisations apart', () => {
    expect(sansAccents(' Éléments  Ça ')).toBe(' elements  ca ');
    expect(normMigration(' Éléments  Ça ')).toBe('elements  ca');
    expect(normaliserComparaison(' Éléments  Ça ')).toBe('elements ca');
    expect(squash('EC 2.3 — Élan')).toBe('ec2.3elan');
    expect(tidy(' UE PROFESSIONNALISA-TION A-B-C pré-texte ')).toBe('UE PROFESSIONNALISATION ABC pré-texte');
  });

  it('derives a stable colour from a text', () => {
    expect(hueOf('EC 2.3')).toMatch(/^#[0-9a-f]{6}$/);
    expect(hueOf('')).toBe('#ce6464');
  });
});
