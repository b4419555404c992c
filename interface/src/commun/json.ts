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

export function estObjet(valeur: unknown): valeur is Record<string, unknown> {
  return typeof valeur === 'object' && valeur !== null && !Array.isArray(valeur);
}
