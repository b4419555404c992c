import { describe, expect, it } from 'vitest';
import { difference, epissure, longueurEpissure, type Epissure } from './difference';
import { entreesDe } from './entrees';

const appliquer = (ancien: string, e: Epissure) => ancien.slice(0, e.debut) + e.texte + ancien.slice(e.debut + e.longueur);
const long = (graine: string) => graine.repeat(Math.ceil((3 * longueurEpissure) / graine.length));

describe('the splice between two versions of a value', () => {
  const fond = long('{"id":"é1","titre":"Évaluation"},');
  it.each([
    ['a change in the middle', fond, fond.slice(0, 5000) + 'XYZ' + fond.slice(5003), 5000, 3, 'XYZ'],
    ['an insertion', fond, fond.slice(0, 7000) + 'ajout' + fond.slice(7000), 7000, 0, 'ajout'],
    ['a deletion at the end', fond, fond.slice(0, -10), fond.length - 10, 10, ''],
    ['an addition at the start', fond, 'début' + fond, 0, 0, 'début'],
    ['a repeated text grown by one period', 'ab'.repeat(5000), 'ab'.repeat(5001), 10000, 0, 'ab'],
    // The common start stops before the high half of a pair whose low half differs, the common end
    // after the low half of a pair whose high half differs.
    ['a pair whose second half changed', fond + '\u{1F600}' + fond, fond + '\u{1F601}' + fond, fond.length, 2, '\u{1F601}'],
    ['a pair whose first half changed', fond + '\u{10400}' + fond, fond + '\u{20400}' + fond, fond.length, 2, '\u{20400}'],
    // Across the blocks the texts are compared by, and at their very ends.
    ['a pair astride a block, its second half changed', 'a'.repeat(16383) + '\u{1F600}' + fond, 'a'.repeat(16383) + '\u{1F601}' + fond, 16383, 2, '\u{1F601}'],
    ['a pair astride a block from the end', fond + '\u{1F600}' + 'a'.repeat(16383), fond + '\u{20400}' + 'a'.repeat(16383), fond.length, 2, '\u{20400}'],
    ['the first unit changed', 'x' + fond, 'y' + fond, 0, 1, 'y'],
    ['the last unit changed', fond + 'x', fond + 'y', fond.length, 1, 'y'],
    ['the same length, changed in the middle', fond + '45' + fond, fond + '46' + fond, fond.length + 1, 1, '6'],
  ])('%s', (_nom, ancien, nouveau, debut, longueur, texte) => {
    const e = epissure('k', ancien, nouveau);
    expect({ debut: e.debut, longueur: e.longueur, texte: e.texte }).toEqual({ debut, longueur, texte });
    expect(appliquer(ancien, e)).toBe(nouveau);
  });

  it('turns any old text into the new one, never ending a part between the halves of a pair', () => {
    let graine = 7;
    const hasard = (n: number) => ((graine = (graine * 1103515245 + 12345) % 2147483648) % n);
    const morceaux = ['a', 'é', '\u{1F600}', '\u{1F601}', '"', '\\', '\n'];
    const texte = (n: number) => Array.from({ length: n }, () => morceaux[hasard(morceaux.length)] as string);
    const seul = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/;
    for (let essai = 0; essai < 300; essai++) {
      const parties = texte(hasard(60));
      const debut = hasard(parties.length + 1);
      const ancien = parties.join('');
      const nouveau = [...parties.slice(0, debut), ...texte(hasard(4)), ...parties.slice(debut + hasard(5))].join('');
      const e = epissure('k', ancien, nouveau);
      expect(appliquer(ancien, e)).toBe(nouveau);
      for (const coupe of [e.debut, e.debut + e.longueur]) {
        const avant = ancien.charCodeAt(coupe - 1);
        expect(coupe > 0 && coupe < ancien.length && avant >= 0xd800 && avant <= 0xdbff).toBe(false);
      }
      expect(seul.test(e.texte)).toBe(false);
    }
  });
});

describe('what changed between the acknowledged map and the one to save', () => {
  it('skips equal values, sends short ones whole, splices long ones and lists the keys removed', () => {
    const fiches = long('fiche;');
    const base = entreesDe([['same', 'x'], ['court', 'a'], ['fiches', fiches], ['parti', 'y'], ['devenu-court', fiches], ['long', fiches]]);
    const entrees = entreesDe([
      ['same', 'x'],
      ['long', fiches.slice(0, 10) + fiches.slice(10)],
      ['court', 'b'],
      ['fiches', fiches.slice(0, 100) + '!' + fiches.slice(100)],
      ['neuve', 'z'],
      ['devenu-court', 'c'],
    ]);
    const d = difference(base, entrees);
    expect(Object.entries(d.remplacees)).toEqual([['court', 'b'], ['neuve', 'z'], ['devenu-court', 'c']]);
    expect(d.retirees).toEqual(['parti']);
    expect(d.epissures).toEqual([{ cle: 'fiches', debut: 100, longueur: 0, texte: '!' }]);
    expect(difference(entrees, entrees)).toEqual({ remplacees: entreesDe([]), retirees: [], epissures: [] });
  });

  it('treats a key named like an object member as an ordinary key', () => {
    const base = entreesDe([['__proto__', 'a'], ['constructor', 'b']]);
    const d = difference(base, entreesDe([['toString', 'c']]));
    expect(Object.entries(d.remplacees)).toEqual([['toString', 'c']]);
    expect(d.retirees).toEqual(['__proto__', 'constructor']);
  });
});
