import { expect, it } from 'vitest';
import { verifierMotDePasse } from './regle-mot-de-passe';

it.each([
  ['exactly 8 characters', '12345678', '12345678', 'accepte'],
  ['7 characters, confirmation differs: length first', '1234567', 'autre', 'trop-court'],
  ['8 astral characters count 8', '😀😀😀😀😀😀😀😀', '😀😀😀😀😀😀😀😀', 'accepte'],
  ['4 astral characters are 8 code units but 4 characters', '😀😀😀😀', '😀😀😀😀', 'trop-court'],
  ['a trailing space in the confirmation', 'motdepasse', 'motdepasse ', 'confirmation-differente'],
  ['spaces are not trimmed', '        ', '        ', 'accepte'],
])('%s', (_nom, mdp, confirmation, verdict) => {
  expect(verifierMotDePasse(mdp, confirmation)).toBe(verdict);
});
