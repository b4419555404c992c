// What changed between the map the host last acknowledged and the one to save, so that a save
// sends a few hundred bytes rather than the whole school. Pure: no host, no DOM.
import { entreesVides, type Entrees } from './entrees';

/** A value's middle replaced: `debut` and `longueur` in UTF-16 units of the old value. */
export interface Epissure {
  cle: string;
  debut: number;
  longueur: number;
  texte: string;
}

export interface Difference {
  remplacees: Entrees;
  retirees: string[];
  epissures: Epissure[];
}

// Below this many units a changed value is sent whole: a splice would save nothing worth its
// bookkeeping.
export const longueurEpissure = 4096;

// Strings are compared a block at a time: the engine compares a block far faster than a loop of
// characters, so a text of 14 MB costs a few milliseconds.
const bloc = 1 << 14;

const estHaut = (c: number) => c >= 0xd800 && c <= 0xdbff;
const estBas = (c: number) => c >= 0xdc00 && c <= 0xdfff;

/** The length of the longest common start of `a` and `b`, never ending between the halves of a pair. */
export function prefixeCommun(a: string, b: string): number {
  const n = Math.min(a.length, b.length);
  let i = 0;
  let pas = bloc;
  while (i < n && pas > 0) {
    const t = Math.min(pas, n - i);
    if (a.slice(i, i + t) === b.slice(i, i + t)) i += t;
    else pas = t >> 1; // the difference is in this block: narrow down
  }
  if (i > 0 && estHaut(a.charCodeAt(i - 1))) i--;
  return i;
}

/** The same for the common end, at most `limite` units long. */
export function suffixeCommun(a: string, b: string, limite: number): number {
  const n = Math.min(a.length, b.length, limite);
  const la = a.length;
  const lb = b.length;
  let i = 0;
  let pas = bloc;
  while (i < n && pas > 0) {
    const t = Math.min(pas, n - i);
    if (a.slice(la - i - t, la - i) === b.slice(lb - i - t, lb - i)) i += t;
    else pas = t >> 1;
  }
  if (i > 0 && estBas(a.charCodeAt(la - i))) i--;
  return i;
}

/** The splice that turns `ancien` into `nouveau`: what lies between their common start and end. */
export function epissure(cle: string, ancien: string, nouveau: string): Epissure {
  const debut = prefixeCommun(ancien, nouveau);
  const fin = suffixeCommun(ancien, nouveau, Math.min(ancien.length, nouveau.length) - debut);
  return { cle, debut, longueur: ancien.length - debut - fin, texte: nouveau.slice(debut, nouveau.length - fin) };
}

export function difference(base: Entrees, entrees: Entrees): Difference {
  const remplacees = entreesVides();
  const epissures: Epissure[] = [];
  for (const cle of Object.keys(entrees)) {
    const valeur = entrees[cle] as string;
    const ancienne = Object.hasOwn(base, cle) ? base[cle] : undefined;
    if (ancienne !== undefined && ancienne.length >= longueurEpissure && valeur.length >= longueurEpissure) {
      // Not `===` first: between texts of one length it compares up to the change, which the
      // splice compares again. The same text held twice compares its blocks at no cost.
      const e = epissure(cle, ancienne, valeur);
      if (e.longueur > 0 || e.texte !== '') epissures.push(e);
    } else if (ancienne !== valeur) remplacees[cle] = valeur;
  }
  const retirees = Object.keys(base).filter((cle) => !Object.hasOwn(entrees, cle));
  return { remplacees, retirees, epissures };
}
