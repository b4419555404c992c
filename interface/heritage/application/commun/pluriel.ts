// 0 and 1 take the singular.
export function pluriel(n: number, singulier: string, plurielForme = singulier + 's'): string {
  return n >= 2 ? plurielForme : singulier;
}

/** "{n} évaluation{s}" and "{a|b}" forms of the quoted texts, with {nom} values inserted. */
export function former(modele: string, n: number, valeurs: Record<string, string | number> = {}): string {
  return modele
    .replace(/\{s\}/g, n >= 2 ? 's' : '')
    .replace(/\{([^{}|]*)\|([^{}|]*)\}/g, (_, a: string, b: string) => (n >= 2 ? a : b))
    .replace(/\{(\w+)\}/g, (tout, nom: string) =>
      Object.prototype.hasOwnProperty.call(valeurs, nom) ? String(valeurs[nom]) : tout,
    );
}
