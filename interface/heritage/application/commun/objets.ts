// Maps keyed by ids or names from data have no prototype, so that keys such as "__proto__" or
// "constructor" are ordinary keys (read, written and serialised like any other).
export type Dict<T> = Record<string, T>;

export function dict<T>(): Dict<T> {
  return Object.create(null) as Dict<T>;
}

export function estObjet(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

export function texte(v: unknown): string {
  return typeof v === 'string' ? v : '';
}

/** A text, or a finite number as its text (a hand-edited file may hold 2 for "2"); else empty. */
export function texteOuNombre(v: unknown): string {
  return typeof v === 'number' && Number.isFinite(v) ? String(v) : texte(v);
}

export function tableau<T = unknown>(v: unknown): T[] {
  return Array.isArray(v) ? (v as T[]) : [];
}

export function objets(v: unknown): Record<string, unknown>[] {
  return tableau(v).filter(estObjet);
}

/** A prototype-free shallow copy of an object read from data; anything else gives an empty map. */
export function versDict<T>(v: unknown, lireValeur: (x: unknown) => T | undefined = (x) => x as T): Dict<T> {
  const d = dict<T>();
  if (!estObjet(v)) return d;
  for (const [k, x] of Object.entries(v)) {
    const lu = lireValeur(x);
    if (lu !== undefined) d[k] = lu;
  }
  return d;
}

export function propre<T>(d: Dict<T> | undefined, cle: string): T | undefined {
  return d !== undefined && Object.prototype.hasOwnProperty.call(d, cle) ? d[cle] : undefined;
}

export function copieProfonde<T>(v: T): T {
  return v === undefined ? v : (JSON.parse(JSON.stringify(v)) as T);
}
