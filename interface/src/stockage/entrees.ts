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

/**
 * A JSON object whose every value is a string, taken as the map itself: its prototype dropped, no
 * copy of megabytes of keys. Only for an object nothing else holds, such as an answer just parsed.
 * Anything else is null.
 */
export function adopterEntrees(valeur: unknown): Entrees | null {
  if (typeof valeur !== 'object' || valeur === null || Array.isArray(valeur)) return null;
  const objet = valeur as Record<string, unknown>;
  for (const cle of Object.keys(objet)) if (typeof objet[cle] !== 'string') return null;
  if (!Object.isExtensible(objet)) return entreesDe(Object.entries(objet as Entrees));
  Object.setPrototypeOf(objet, null);
  return objet as Entrees;
}

/**
 * The same map with its keys in ascending order, the vault's own order, so that the host can seal
 * the call's text as it comes; the map itself when its keys already are. Keys the engine keeps
 * first (integer-like ones) still leave it out of order: the host then reads it in full.
 */
export function entreesEnOrdre(entrees: Entrees): Entrees {
  const cles = Object.keys(entrees);
  let enOrdre = true;
  for (let i = 1; i < cles.length && enOrdre; i++) enOrdre = (cles[i - 1] as string) < (cles[i] as string);
  if (enOrdre) return entrees;
  cles.sort();
  const triees = entreesVides();
  for (const cle of cles) triees[cle] = entrees[cle] as string;
  return triees;
}
