import { describe, expect, it } from 'vitest';
import { adressePageIdees } from './liens';
import { faireIdentite, lireIdentite, normaliserNom } from './identite';

const id = '0b7f5c1e-8a52-4b8e-9d7a-1c2f3e4d5a6b';

describe('names', () => {
  it('folds white space runs of any kind and trims', () => {
    expect(normaliserNom('  Anne\t\n  Marie\u2003 ')).toBe('Anne Marie');
  });
  it('keeps 80 code points and trims the end again', () => {
    expect(normaliserNom('😀'.repeat(100))).toBe('😀'.repeat(80));
    expect(normaliserNom('a'.repeat(79) + ' b')).toBe('a'.repeat(79));
  });
  it('makes a display name from both parts, cut to 80', () => {
    expect(faireIdentite('  Jean   Paul ', 'Dupont', id)).toEqual({ id, nom: 'Jean Paul Dupont', prenom: 'Jean Paul', nomFamille: 'Dupont' });
    const long = faireIdentite('Léa', 'x'.repeat(80), id);
    expect([...long!.nom].length).toBe(80);
    expect(long!.nomFamille).toBe('x'.repeat(80));
  });
  it('refuses a part that is empty once normalised', () => {
    expect(faireIdentite(' \t', 'Dupont', id)).toBeNull();
    expect(faireIdentite('Jean', '', id)).toBeNull();
  });
});

describe('reading the stored record', () => {
  it.each([
    ['both parts kept', { id, nom: 'A B', prenom: ' A ', nomFamille: 'B' }, { id, nom: 'A B', prenom: 'A', nomFamille: 'B' }],
    ['one word: family name only', { id, nom: 'Dupont' }, { id, nom: 'Dupont', prenom: '', nomFamille: 'Dupont' }],
    ['three words: first, then the rest', { id, nom: ' Anne  de  Bretagne' }, { id, nom: 'Anne de Bretagne', prenom: 'Anne', nomFamille: 'de Bretagne' }],
    ['parts ignored unless both are strings', { id, nom: 'A B', prenom: 'X', nomFamille: 3 }, { id, nom: 'A B', prenom: 'A', nomFamille: 'B' }],
    ['empty id', { id: '', nom: 'A B' }, null],
    ['blank name', { id, nom: '   ' }, null],
    ['an array', [id], null],
  ])('%s', (_nom, stocke, attendu) => {
    expect(lireIdentite(JSON.stringify(stocke))).toEqual(attendu);
  });
  it('reads nothing from a missing or broken text', () => {
    expect(lireIdentite(null)).toBeNull();
    expect(lireIdentite('{')).toBeNull();
  });
});

describe('ideas page', () => {
  it.each([
    ['0.4.1', 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit', '?version=0.4.1&systeme=Linux'],
    [' 1.2.3 ', 'Mozilla/5.0 (Windows NT 10.0; Linux-like)', '?version=1.2.3&systeme=Windows'],
    ['0.4.1-beta', 'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)', '?systeme=macOS'],
    ['', 'Unknown', ''],
  ])('%s on %s', (version, agent, requete) => {
    expect(adressePageIdees(version, agent)).toBe('https://orvel.fr/idees' + requete);
  });
});
