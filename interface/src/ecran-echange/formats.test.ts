import { describe, expect, it } from 'vitest';
import { dateHeureCourte, dateLongue, texteTampon } from './formats';

describe('exchange dates', () => {
  it('shows a stamp in local time with its author, or says the date is unknown', () => {
    const local = new Date(2025, 2, 14, 10, 26).toISOString();
    expect(texteTampon(local, 'Léa Martin')).toBe('14/03/2025 10:26, par Léa Martin');
    expect(texteTampon(local, '')).toBe('14/03/2025 10:26');
    expect(texteTampon('', 'Léa Martin')).toBe('date inconnue, par Léa Martin');
    expect(dateHeureCourte('hier')).toBe('date inconnue');
  });

  it.each([
    ['2025-03-14', '14 mars 2025'],
    ['2025-01-01', '1 janvier 2025'],
    ['2025-02-30', 'date inconnue'],
    ['14/03/2025', 'date inconnue'],
    ['', 'date inconnue'],
  ])('long date of %j', (jour, attendu) => expect(dateLongue(jour)).toBe(attendu));
});
