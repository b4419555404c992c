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

  /** Whether the record has been read: only a deferred one is not, until its first use. */
  get lu(): boolean {
    return true;
  }

  /** Reads the record now if it has not been. */
  lire(): void {}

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

/**
 * A record read at its first use rather than at start: every member reads it first, so no change is
 * ever made to, and no write ever made of, anything but the whole record. `reparer` runs once on the
 * value read, and the record is written when it says it changed it.
 */
export class EnregistreDiffere<T> extends Enregistre<T> {
  #lire: (() => T) | null;

  constructor(
    lire: () => T,
    ecrireValeur: (valeur: T) => void,
    private readonly reparer: (valeur: T) => boolean = () => false,
  ) {
    super(undefined as T, ecrireValeur);
    this.#lire = lire;
  }

  override get lu(): boolean {
    return this.#lire === null;
  }

  override lire(): void {
    const lire = this.#lire;
    if (!lire) return;
    this.#lire = null;
    try {
      super.initialiser(lire());
    } catch (e) {
      this.#lire = lire; // tried again at the next use
      throw e;
    }
    super.modifierSi(this.reparer);
  }

  override get valeur(): T {
    this.lire();
    return super.valeur;
  }

  override get revision(): number {
    this.lire();
    return super.revision;
  }

  override modifier<R>(changer: (valeur: T) => R, options?: never): R {
    this.lire();
    return super.modifier(changer, options);
  }

  override modifierSi(changer: (valeur: T) => boolean, options?: never): boolean {
    this.lire();
    return super.modifierSi(changer, options);
  }

  // Read first even though the value is replaced: an unreadable stored text is kept aside as it is
  // read, and must be before the new value overwrites it.
  override remplacer(valeur: T, options?: never): void {
    this.lire();
    super.remplacer(valeur, options);
  }

  override initialiser(valeur: T): void {
    this.lire();
    super.initialiser(valeur);
  }
}

/** A record written as JSON under its key. */
export function enregistreSous<T>(stockage: Stockage, cle: string, valeur: T): Enregistre<T> {
  return new Enregistre<T>(valeur, (v) => ecrire(stockage, cle, v));
}
