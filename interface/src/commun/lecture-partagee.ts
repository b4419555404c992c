// One parse per stored text, shared by the shell's panels: the saved assessments are megabytes, and
// each panel reading them for itself made as many busy moments after the start.
//
// The values are shared, so no reader may change them. Their top level is frozen; in development and
// tests every level is, so that a panel writing into one fails at once (deep-freezing megabytes in the
// build would cost about as much as the parse it saves). Code that changes records parses its own copy.
import { lireJson } from './json';

/** Texts up to this length parse in a few milliseconds: callers read them at once, larger ones in idle time. */
export const lectureImmediateMax = 256 * 1024;

interface Lu {
  texte: string;
  valeur: unknown;
}

// One slot per record: a new text replaces the old one and its value, which is then let go.
const lus = new Map<string, Lu>();

/** The record `cle` as `lireJson` reads `texte`, parsed only when `texte` differs from the last one read. */
export function lirePartage(cle: string, texte: string | null | undefined): unknown {
  if (typeof texte !== 'string') {
    lus.delete(cle);
    return undefined;
  }
  const lu = lus.get(cle);
  // The same string is recognised by reference; an equal copy costs one comparison, never a parse.
  if (lu && lu.texte === texte) return lu.valeur;
  lus.delete(cle);
  const debut = performance.now();
  const valeur = geler(lireJson(texte));
  // For the load benchmark: which records the shell reads, and what each read costs; the latest only,
  // so that a day of changes does not pile up entries.
  const nom = `orvel-lecture ${cle}`;
  performance.clearMeasures?.(nom);
  performance.measure?.(nom, { start: debut });
  lus.set(cle, { texte, valeur });
  return valeur;
}

function geler<T>(valeur: T): T {
  if (typeof valeur !== 'object' || valeur === null) return valeur;
  if (!import.meta.env.DEV) return Object.freeze(valeur);
  const pile: object[] = [valeur];
  for (let v = pile.pop(); v; v = pile.pop()) {
    Object.freeze(v);
    for (const enfant of Object.values(v)) if (typeof enfant === 'object' && enfant !== null && !Object.isFrozen(enfant)) pile.push(enfant);
  }
  return valeur;
}
