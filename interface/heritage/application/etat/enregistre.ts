import { ecrire, type Stockage } from './stockage';

/**
 * One stored record held in memory. `valeur` reads it; `modifier` applies a change and writes the
 * record through at once, so a change cannot be left unsaved. A change that throws writes nothing.
 */
export class Enregistre<T, Options = never> {
  /** Counts the changes: what is derived from the record (an index, a projection) is kept while it holds. */
  private changements = 0;

  constructor(
    private courante: T,
    private readonly ecrireValeur: (valeur: T, options?: Options) => void,
  ) {}

  get valeur(): T {
    return this.courante;
  }

  get revision(): number {
    return this.changements;
  }

  /** Changes the record in place; returns what `changer` returns. */
  modifier<R>(changer: (valeur: T) => R, options?: Options): R {
    let resultat: R;
    try {
      resultat = changer(this.courante);
    } finally {
      // A change that throws may have changed the record in part: what derives from it is dropped.
      this.changements++;
    }
    this.ecrireValeur(this.courante, options);
    return resultat;
  }

  /** Like `modifier`, for a change that may do nothing: written only when `changer` says it changed it. */
  modifierSi(changer: (valeur: T) => boolean, options?: Options): boolean {
    let change = false;
    let fini = false;
    try {
      change = changer(this.courante);
      fini = true;
    } finally {
      if (change || !fini) this.changements++;
    }
    if (change) this.ecrireValeur(this.courante, options);
    return change;
  }

  /** Puts another value in the record's place. */
  remplacer(valeur: T, options?: Options): void {
    this.courante = valeur;
    this.changements++;
    this.ecrireValeur(valeur, options);
  }

  /** Start only: a repaired value kept in memory; like every default, it is stored at its next change. */
  initialiser(valeur: T): void {
    this.courante = valeur;
    this.changements++;
  }
}

/** A record written as JSON under its key. */
export function enregistreSous<T>(stockage: Stockage, cle: string, valeur: T): Enregistre<T> {
  return new Enregistre<T>(valeur, (v) => ecrire(stockage, cle, v));
}
