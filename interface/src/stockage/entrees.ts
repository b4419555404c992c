// The entry map: storage key to string, the whole content of the vault. Built on objects without
// a prototype, so that a key such as "__proto__" is an ordinary key.
export type Entrees = Record<string, string>;

export function entreesVides(): Entrees {
  return Object.create(null) as Entrees;
}

export function entreesDe(paires: Iterable<readonly [string, string]>): Entrees {
  const entrees = entreesVides();
  for (const [cle, valeur] of paires) entrees[cle] = valeur;
  return entrees;
}

/** A JSON object whose every value is a string, copied in its order; anything else is null. */
export function versEntrees(valeur: unknown): Entrees | null {
  if (typeof valeur !== 'object' || valeur === null || Array.isArray(valeur)) return null;
  const paires = Object.entries(valeur as Record<string, unknown>);
  if (!paires.every(([, v]) => typeof v === 'string')) return null;
  return entreesDe(paires as [string, string][]);
}
