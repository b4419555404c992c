import { describe, expect, it } from 'vitest';
import { cleNom, estLigneTitres, idsEnDouble, libellesDistincts, verifierTexte } from './saisies';

describe('typed names', () => {
  it.each([
    ['Léa', null],
    ['', null],
    ['\u200b\u200b', 'invisible'],
    [' \u00a0\u2060\ufeff\u200d ', 'invisible'],
    ['\u3164', 'invisible'],
    ['\u0301', 'invisible'],
    ['x'.repeat(80), null],
    ['é'.repeat(81), '80 caractères au plus (ici 81)'],
    ['😀'.repeat(80), null],
  ])('%j', (nom, attendu) => {
    const r = verifierTexte(nom, { max: 80, nom: true });
    if (attendu === null) expect(r).toBeNull();
    else expect(r).toContain(attendu === 'invisible' ? 'caractères invisibles' : attendu);
  });

  it('lets blanks through a text that is not a name', () => {
    expect(verifierTexte('\u200b', { max: 10 })).toBeNull();
  });

  it('compares names whatever the case, blanks and zero-width characters', () => {
    expect(cleNom(' Lé\u200ba   MARTIN ')).toBe(cleNom('léa martin'));
    expect(cleNom('Léa')).not.toBe(cleNom('Lea'));
    const liste = [{ id: 'a', n: 'Léa Martin' }, { id: 'b', n: 'Bo Li' }, { id: 'c', n: 'LÉA martin' }, { id: 'd', n: '' }, { id: 'e', n: '' }];
    expect(idsEnDouble(liste, (x) => x.n)).toEqual(new Set(['a', 'c']));
  });
});

describe('column titles pasted with the names', () => {
  it.each([
    ['Prénom Nom', true], ['Nom Prénom', true], ['NOM;Prénom', true], ['Prénom\tNom', true], ['Nom, prénom', true],
    ['Nom de famille\tPrénom', true], ['Élève', false], ['Léa Martin', false], ['Nom Léa', false], ['Prénom\tNoms des élèves', true],
  ])('%j → %s', (ligne, attendu) => expect(estLigneTitres(ligne)).toBe(attendu));
});

it('tells apart the labels borne more than once', () => {
  expect(libellesDistincts(['DNO2', 'DNO1', 'DNO2', 'DNO2'])).toEqual(['DNO2 (1)', 'DNO1', 'DNO2 (2)', 'DNO2 (3)']);
});
