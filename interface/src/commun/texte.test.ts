import { describe, expect, it } from 'vitest';
import { lireJson } from './json';
import { jsonCanonique } from './json-canonique';
import { longueurPoints, normaliserComparaison, tronquerPoints } from './texte';

describe('code points', () => {
  it('counts and cuts astral characters as one', () => {
    expect(longueurPoints('😀😀a')).toBe(3);
    expect(tronquerPoints('😀😀😀', 2)).toBe('😀😀');
    expect(tronquerPoints('abc', 5)).toBe('abc');
  });
  it('folds case, accents and spaces for comparisons', () => {
    expect(normaliserComparaison('  Élodie\u00a0 GARÇON ')).toBe('elodie garcon');
  });
});

describe('canonical JSON', () => {
  it.each([
    ['members sorted, nested, no spaces', { b: 1, a: { d: [1, 'x'], c: true } }, '{"a":{"c":true,"d":[1,"x"]},"b":1}'],
    ['UTF-16 order puts astral keys before high BMP keys', { '\uFF01': 1, '😀': 2, Z: 3, a: 4 }, '{"Z":3,"a":4,"😀":2,"！":1}'],
    ['undefined members dropped, undefined elements null', { a: undefined, b: [undefined, null] }, '{"b":[null,null]}'],
    ['numbers in shortest form', [0.1, 1e21, -0, 5e-7, 10], '[0.1,1e+21,0,5e-7,10]'],
    ['strings escaped, non-ASCII kept', ['é"\n'], '["é\\"\\n"]'],
    ['a missing value is null', undefined, 'null'],
  ])('%s', (_nom, valeur, attendu) => {
    expect(jsonCanonique(valeur)).toBe(attendu);
  });
  it('writes array holes as null and keeps __proto__ as a member', () => {
    // eslint-disable-next-line no-sparse-arrays
    expect(jsonCanonique([1, , 3])).toBe('[1,null,3]');
    expect(jsonCanonique(JSON.parse('{"__proto__":{"x":1},"a":2}'))).toBe('{"__proto__":{"x":1},"a":2}');
  });
});

describe('lenient JSON reading', () => {
  const imbrique = (n: number) => '{"a":'.repeat(n) + '1' + '}'.repeat(n);
  it.each([
    ['100 levels', imbrique(100), true],
    ['101 levels', imbrique(101), false],
    ['arrays 100,000 deep', '['.repeat(100_000) + ']'.repeat(100_000), false],
    ['damaged', '{"a":[1,2}', false],
  ])('%s', (_nom, texte, lu) => expect(lireJson(texte) !== undefined).toBe(lu));
});
