import { describe, expect, it, vi } from 'vitest';
import { cleServeursStun, lireServeursSaisis, serveursStun, serveursStunParDefaut } from './serveurs';

// The host's answer for the addresses used here: its normal form, or null.
const hote = vi.fn(async (lignes: string[]) => lignes.map((l) => (l === 'stun:a.fr' ? 'stun:a.fr:3478' : l === 'stun:b.fr:19302' ? l : null)));

describe('STUN servers typed by the teacher', () => {
  it.each([
    ['one a line, blanks and spaces dropped, in the host’s form', ' stun:a.fr \r\n\n stun:b.fr:19302\n', { ok: true, serveurs: ['stun:a.fr:3478', 'stun:b.fr:19302'] }],
    ['nothing: no server at all', '  \n ', { ok: true, serveurs: [] }],
    ['the first refused line is named', 'stun:a.fr\nturn:c.fr\nstun:x', { ok: false, message: 'Adresse non reconnue : « turn:c.fr ». Écrivez-la sous la forme stun:nom.du.serveur ou stun:nom.du.serveur:3478.' }],
  ])('%s', async (_cas, texte, attendu) => {
    expect(await lireServeursSaisis(texte, hote)).toEqual(attendu);
  });

  it('refuses too many lines or too long a text without asking the host', async () => {
    hote.mockClear();
    expect(await lireServeursSaisis(Array(9).fill('stun:a.fr').join('\n'), hote)).toEqual({ ok: false, message: 'Indiquez au plus 8 serveurs.' });
    expect(await lireServeursSaisis('stun:' + 'a'.repeat(3000), hote)).toEqual({ ok: false, message: 'Cette liste est trop longue.' });
    expect(hote).not.toHaveBeenCalled();
  });

  it('reads the stored list, an empty one included, and falls back to three servers otherwise', () => {
    expect(serveursStunParDefaut).toHaveLength(3);
    expect(serveursStun({ [cleServeursStun]: '["stun:a.fr:3478"]' })).toEqual(['stun:a.fr:3478']);
    expect(serveursStun({ [cleServeursStun]: '[]' })).toEqual([]);
    for (const valeur of [undefined, 'null', '[1]', '{', '"stun:a.fr"']) expect(serveursStun({ [cleServeursStun]: valeur! })).toBe(serveursStunParDefaut);
  });
});
