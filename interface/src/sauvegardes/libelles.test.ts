import { describe, expect, it, vi } from 'vitest';
import { lireSauvegardes, type Sauvegarde } from '../hote/sauvegardes';
import { dateSauvegarde, libelleSauvegarde, tailleLisible } from './libelles';

const quotidienne = (horodatage: string): Sauvegarde => ({ nom: 'n', nature: 'quotidienne', horodatage, taille: 1 });

describe('backup labels and sizes', () => {
  it.each([
    [0, '0 octet'],
    [1, '1 octet'],
    [2, '2 octets'],
    [1023, '1023 octets'],
    [1024, '1 Ko'],
    [1535, '1 Ko'],
    [1536, '2 Ko'],
    [1_048_575, '1024 Ko'],
    [1_048_576, '1,0 Mo'],
    [5_033_165, '4,8 Mo'],
  ])('%i bytes read "%s"', (octets, attendu) => {
    expect(tailleLisible(octets)).toBe(attendu);
  });

  it.each(['Pacific/Kiritimati', 'Pacific/Pago_Pago', 'Europe/Paris'])('writes a daily copy at its own date in %s', (zone) => {
    vi.stubEnv('TZ', zone);
    try {
      expect(libelleSauvegarde(quotidienne('2025-03-03'))).toBe('Sauvegarde du lundi 3 mars 2025');
      expect(dateSauvegarde(quotidienne('2025-12-31'))).toBe('mercredi 31 décembre 2025');
    } finally {
      vi.unstubAllEnvs();
    }
  });

  it('writes a set-aside state with its time in the local zone', () => {
    const s: Sauvegarde = { nom: 'n', nature: 'avant-restauration', horodatage: '2025-03-03T14:05:09Z', taille: 9 };
    const local = new Date('2025-03-03T14:05:09Z');
    const attendu = `${local.getHours()}`.padStart(2, '0') + ':' + `${local.getMinutes()}`.padStart(2, '0');
    expect(libelleSauvegarde(s)).toMatch(/^État mis de côté avant la restauration du \S+ \d+ mars 2025/);
    expect(libelleSauvegarde(s)).toContain(attendu);
  });
});

describe('the host list is trusted only whole', () => {
  const bonne = { nom: 'coffre-2025-03-03.orvel', nature: 'quotidienne', horodatage: '2025-03-03', taille: 10 };
  const miseDeCote = { nom: 'x', nature: 'avant-restauration', horodatage: '2025-03-03T10:00:00Z', taille: 0 };

  it('keeps a well-formed list in its order', () => {
    expect(lireSauvegardes([miseDeCote, bonne])).toEqual([miseDeCote, bonne]);
    expect(lireSauvegardes([])).toEqual([]);
  });

  it.each([
    ['not an array', { a: bonne }],
    ['a daily copy with an instant', [bonne, { ...bonne, horodatage: '2025-03-03T10:00:00Z' }]],
    ['a set-aside state with a date', [{ ...miseDeCote, horodatage: '2025-03-03' }]],
    ['an instant with a fraction', [{ ...miseDeCote, horodatage: '2025-03-03T10:00:00.5Z' }]],
    ['a day that does not exist', [{ ...bonne, horodatage: '2025-02-30' }]],
    ['an unknown nature', [{ ...bonne, nature: 'hebdomadaire' }]],
    ['an empty name', [{ ...bonne, nom: '' }]],
    ['a negative size', [{ ...bonne, taille: -1 }]],
    ['a fractional size', [{ ...bonne, taille: 1.5 }]],
    ['a size beyond exact integers', [{ ...bonne, taille: 2 ** 53 }]],
    ['a size as text', [{ ...bonne, taille: '10' }]],
    ['null in the list', [bonne, null]],
  ])('refuses %s', (_cas, valeur) => {
    expect(lireSauvegardes(valeur)).toBeNull();
  });
});
