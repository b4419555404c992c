// Lenient reading of stored and received texts: malformed data reads as nothing, never throws.

/** Deeper than this, a value is refused: the code that walks it recursively would exhaust the stack. */
export const PROFONDEUR_MAX = 100;

export function lireJson(texte: string | null | undefined): unknown {
  if (typeof texte !== 'string') return undefined;
  try {
    const valeur = JSON.parse(texte) as unknown;
    return profondeurAcceptable(valeur) ? valeur : undefined;
  } catch {
    return undefined; // also a parser that ran out of stack
  }
}

/** Whether no array or object is nested deeper than `maximum`; walked without recursion. */
export function profondeurAcceptable(valeur: unknown, maximum = PROFONDEUR_MAX): boolean {
  const pile: [unknown, number][] = [[valeur, 0]];
  for (let suivant = pile.pop(); suivant; suivant = pile.pop()) {
    const [v, profondeur] = suivant;
    if (typeof v !== 'object' || v === null) continue;
    if (profondeur >= maximum) return false;
    for (const enfant of Array.isArray(v) ? v : Object.values(v)) if (typeof enfant === 'object' && enfant !== null) pile.push([enfant, profondeur + 1]);
  }
  return true;
}

/**
 * `profondeurAcceptable` of the value a JSON text holds, read on the text itself: one pass over its
 * characters, nothing allocated, so that a large entry is not walked a second time once parsed.
 * Brackets inside strings do not count; the text's validity is left to the parser.
 */
export function profondeurTexteAcceptable(texte: string, maximum = PROFONDEUR_MAX): boolean {
  let profondeur = 0;
  for (let i = 0; i < texte.length; i++) {
    const c = texte.charCodeAt(i);
    if (c === 0x22) {
      // Strings are most of a record: the engine's search jumps to their closing quote.
      let fin = texte.indexOf('"', i + 1);
      while (fin > 0 && guillemetEchappe(texte, fin)) fin = texte.indexOf('"', fin + 1);
      if (fin < 0) return true; // an unclosed string: the parser refuses it
      i = fin;
    } else if (c === 0x7b || c === 0x5b) {
      if (++profondeur > maximum) return false;
    } else if (c === 0x7d || c === 0x5d) profondeur--;
  }
  return true;
}

/** A quote after an odd run of backslashes belongs to the string. */
function guillemetEchappe(texte: string, position: number): boolean {
  let n = 0;
  while (texte.charCodeAt(position - 1 - n) === 0x5c) n++;
  return n % 2 === 1;
}

export function estObjet(valeur: unknown): valeur is Record<string, unknown> {
  return typeof valeur === 'object' && valeur !== null && !Array.isArray(valeur);
}
