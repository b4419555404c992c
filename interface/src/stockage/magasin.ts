// The entry store: the entry map in memory, in insertion order, calling its change handler on
// every real change with a snapshot of the whole map.
import { bienForme } from '../commun/texte';
import { entreesDe, type Entrees } from './entrees';

/** The entry store as every reader sees it: the shell, the bridge and the assessment screens. */
export interface Stockage {
  getItem(cle: string): string | null;
  setItem(cle: string, valeur: string): void;
  removeItem(cle: string): void;
}

export type GestionnaireChangements = (instantane: Entrees, magasin: Magasin) => void;

export class Magasin implements Stockage {
  readonly #entrees: Map<string, string>;
  readonly #gestionnaire: GestionnaireChangements;

  constructor(initiales: Entrees, gestionnaire: GestionnaireChangements) {
    this.#entrees = new Map(Object.entries(initiales));
    this.#gestionnaire = gestionnaire;
  }

  getItem(cle: string): string | null {
    return this.#entrees.get(bienForme(String(cle))) ?? null;
  }

  setItem(cle: string, valeur: string): void {
    // Coerced as a browser's storage does, and made well-formed: the vault holds UTF-8, so a
    // non-string value or a lone surrogate would make every later save fail.
    const k = bienForme(String(cle));
    const v = bienForme(String(valeur));
    if (this.#entrees.get(k) === v) return;
    this.#entrees.set(k, v);
    this.#gestionnaire(this.entrees(), this);
  }

  removeItem(cle: string): void {
    if (!this.#entrees.delete(bienForme(String(cle)))) return;
    this.#gestionnaire(this.entrees(), this);
  }

  /** An independent copy of the map, in insertion order. */
  entrees(): Entrees {
    return entreesDe(this.#entrees);
  }
}
