// Lenient reading of stored texts: malformed data reads as nothing, never throws.
export function lireJson(texte: string | null | undefined): unknown {
  if (typeof texte !== 'string') return undefined;
  try {
    return JSON.parse(texte) as unknown;
  } catch {
    return undefined;
  }
}

export function estObjet(valeur: unknown): valeur is Record<string, unknown> {
  return typeof valeur === 'object' && valeur !== null && !Array.isArray(valeur);
}
