import type { Stockage } from '../../../src/stockage/magasin';
import { profondeurTexteAcceptable } from '../../../src/commun/json';
import { estObjet } from '../commun/objets';

// The entry store comes from the bridge; every write reaches the vault's autosave.
export type { Stockage };

export const CLES = {
  data: 'dnmade.data',
  promos: 'dnmade.promos',
  fiches: 'dnmade.fiches',
  draft: 'dnmade.draft',
  prefs: 'dnmade.prefs',
  echelles: 'dnmade.echelles',
  modules: 'dnmade.modules',
  ref: 'dnmade.ref',
  supports: 'dnmade.supports',
  hist: 'dnmade.hist',
} as const;

export type Garde<T> = (v: unknown) => v is T;
export const estListe: Garde<unknown[]> = (v): v is unknown[] => Array.isArray(v);
export const estEnregistrement: Garde<Record<string, unknown>> = estObjet;

/** Where unreadable entries were kept aside while reading; the start-up tells the teacher of them. */
export interface Lecture {
  maintenant: () => Date;
  /** Each kept-aside entry: its key and the key of its copy. */
  misesDeCote: { cle: string; copie: string }[];
}

/** The key under which an unreadable entry's text is kept: its own, ".illisible." and the UTC time. */
export function cleIllisible(cle: string, quand: Date): string {
  return `${cle}.illisible.${quand.toISOString().replace(/\.\d{3}Z$/, 'Z')}`;
}

/**
 * Absent or empty entries read as the default. An entry that is not valid JSON, nested too deep
 * or not of the default's kind reads as the default too, but its text is first copied aside and the entry
 * removed, so that no later save overwrites it and the next start does not copy it again.
 */
export function lire<T>(stockage: Stockage, cle: string, defaut: T, garde: Garde<T>, lecture?: Lecture): T {
  let texte: string | null;
  try {
    texte = stockage.getItem(cle);
  } catch {
    return defaut;
  }
  if (texte === null || texte === undefined || texte === '') return defaut;
  const valeur = lireJson(texte);
  if (valeur !== illisible && garde(valeur)) return valeur;
  mettreDeCote(stockage, cle, texte, lecture);
  return defaut;
}

const illisible = Symbol('illisible');

function lireJson(texte: string): unknown {
  try {
    // Checked on the text: the records are large, and a second walk of the parsed tree costs as much as the parse.
    if (!profondeurTexteAcceptable(texte)) return illisible;
    return JSON.parse(texte) as unknown;
  } catch {
    return illisible; // also a parser that ran out of stack
  }
}

function mettreDeCote(stockage: Stockage, cle: string, texte: string, lecture?: Lecture): void {
  const quand = lecture?.maintenant() ?? new Date();
  let copie = cleIllisible(cle, quand);
  // Two unreadable starts within one second keep both copies.
  for (let n = 2; stockage.getItem(copie) !== null && stockage.getItem(copie) !== texte; n++) copie = `${cleIllisible(cle, quand)}.${n}`;
  try {
    stockage.setItem(copie, texte);
    if (stockage.getItem(copie) !== texte) return; // not kept: the entry stays as it is
    stockage.removeItem(cle);
  } catch {
    return;
  }
  lecture?.misesDeCote.push({ cle, copie });
}

/** A failed write is left to the shell, which reports the vault's save failures itself. */
export function ecrire(stockage: Stockage, cle: string, valeur: unknown): void {
  try {
    stockage.setItem(cle, JSON.stringify(valeur));
  } catch {
    // The in-memory record stays as changed.
  }
}

export function retirer(stockage: Stockage, cle: string): void {
  try {
    stockage.removeItem(cle);
  } catch {
    // An obsolete entry that cannot be removed is harmless.
  }
}

/** `LS`: reads type-checked against the default's kind (list, record or any), writes that swallow failures. */
export function accesseur(stockage: Stockage) {
  return {
    get<T>(cle: string, defaut: T): T {
      const garde: Garde<T> = Array.isArray(defaut)
        ? (estListe as unknown as Garde<T>)
        : estObjet(defaut)
          ? (estEnregistrement as unknown as Garde<T>)
          : (v: unknown): v is T => v !== null && (defaut === null || typeof v === typeof defaut);
      return lire(stockage, cle, defaut, garde);
    },
    set(cle: string, valeur: unknown): void {
      ecrire(stockage, cle, valeur);
    },
  };
}

/** An in-memory store, for tests and for tools that replay a map of entries. */
export function stockageMemoire(entrees: Record<string, string> = {}): Stockage & { entrees: Map<string, string> } {
  const m = new Map(Object.entries(entrees));
  return {
    entrees: m,
    getItem: (k) => m.get(k) ?? null,
    setItem: (k, v) => void m.set(k, String(v)),
    removeItem: (k) => void m.delete(k),
  };
}
