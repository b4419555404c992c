import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { profondeurAcceptable, profondeurTexteAcceptable } from './json';

const imbrique = (n: number, feuille: unknown = 0): unknown => {
  let v = feuille;
  for (let i = 0; i < n; i++) v = i % 2 ? [v] : { a: v };
  return v;
};

describe('depth read on the text', () => {
  it('agrees with the walk of the parsed value, brackets and escaped quotes inside strings included', () => {
    const chaine = fc.string({ unit: fc.constantFrom('[', ']', '{', '}', '"', '\\', 'a', 'é') });
    const valeur = fc.letrec<{ v: unknown }>((tie) => ({
      v: fc.oneof({ depthSize: 'small' }, chaine, fc.integer(), fc.array(tie('v')), fc.dictionary(chaine, tie('v'))),
    })).v;
    fc.assert(fc.property(valeur, fc.integer({ min: 0, max: 6 }), (v, max) => {
      const texte = JSON.stringify(v);
      expect(profondeurTexteAcceptable(texte, max)).toBe(profondeurAcceptable(JSON.parse(texte), max));
    }));
  });

  it.each([
    [99, true], [100, true], [101, false],
  ])('a value nested %i deep is accepted: %s', (n, ok) => {
    const texte = JSON.stringify(imbrique(n, '}}]]"'));
    expect(profondeurTexteAcceptable(texte)).toBe(ok);
    expect(profondeurAcceptable(JSON.parse(texte))).toBe(ok);
  });
});
