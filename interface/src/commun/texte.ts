// Lengths and cuts in Unicode code points: a character outside the basic plane counts once.
export function longueurPoints(texte: string): number {
  let n = 0;
  for (const _ of texte) n++;
  return n;
}

export function tronquerPoints(texte: string, maximum: number): string {
  if (texte.length <= maximum) return texte;
  let fin = 0;
  let n = 0;
  for (const c of texte) {
    if (n === maximum) break;
    fin += c.length;
    n++;
  }
  return texte.slice(0, fin);
}

// The text forms below serve the shell and the assessment screens alike. Stored records are merged
// under keys made with `sansAccents`: changing what it removes would change those keys.

const MARQUES_COMBINANTES = /[\u0300-\u036f]/g;

/** Every run of white space to one space, trimmed. */
export function replierEspaces(texte: string): string {
  return String(texte ?? '').replace(/\s+/g, ' ').trim();
}

/** Search form: lower case, accents removed; blanks kept as they are. */
export function sansAccents(texte: string): string {
  return String(texte ?? '').toLowerCase().normalize('NFD').replace(MARQUES_COMBINANTES, '');
}

/**
 * For name comparisons between installations: every Unicode diacritic dropped (so also "·", "^" or
 * "¨", not only combining accents), lower case, spaces folded. Two installations must agree on it,
 * so it is not the search form above.
 */
export function normaliserComparaison(texte: string): string {
  return replierEspaces(String(texte ?? '').normalize('NFD').replace(/\p{Diacritic}/gu, '').toLowerCase());
}
