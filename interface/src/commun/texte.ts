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

// A surrogate pair, or a surrogate left alone; matched on UTF-16 code units.
const substitut = /[\uD800-\uDFFF]/;
const substituts = /[\uD800-\uDBFF][\uDC00-\uDFFF]|[\uD800-\uDFFF]/g;

/** Each lone UTF-16 surrogate replaced by U+FFFD, as UTF-8 encoding does; pairs are kept. */
export function bienForme(texte: string): string {
  if (!substitut.test(texte)) return texte;
  return texte.replace(substituts, (s) => (s.length === 2 ? s : '\uFFFD'));
}

/**
 * A proposed file name without what would hide or change what it shows: control characters become
 * spaces, bidirectional marks and overrides go ("S1 - \u202Etxt.exe" would read as "S1 - exe.txt").
 */
export function nomFichierVisible(nom: string): string {
  return nom.replace(/[\u0000-\u001f\u007f-\u009f]/g, ' ').replace(/[\u061c\u200e\u200f\u202a-\u202e\u2066-\u2069]/g, '');
}
