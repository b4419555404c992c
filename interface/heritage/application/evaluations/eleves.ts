import { dict, estObjet, propre, texte, type Dict } from '../commun/objets';
import { migPromo } from '../chargement/promotions';
import { lignesNoms } from '../etablissement/personnes';
import type { Promo } from '../etablissement/types';
import { resultats, type Fiche, type Resultat } from './fiche';
import { lignesOf, ligKey } from './lignes';

// The students of an assessment, and the reading of their results.

export interface EleveFiche {
  id: string;
  nom: string;
  promotion?: Promo;
}

/** The students of the assessment's promotions, each once, under the first promotion that lists them. */
export function promoElevesOf(f: Pick<Fiche, 'classes' | 'promoId'>, promos: readonly Promo[]): EleveFiche[] {
  // Promotions may share a name: the one of promoId stands for its name.
  const parId = promos.find((x) => x.id === f.promoId);
  let choisies = f.classes.map((nom) => (parId?.nom === nom ? parId : promos.find((p) => p.nom === nom))).filter((p): p is Promo => !!p);
  if (!choisies.length) {
    const p = promos.find((x) => x.id === f.promoId);
    if (p) choisies = [p];
  }
  const vus = new Set<string>();
  const eleves: EleveFiche[] = [];
  for (const p of choisies) {
    migPromo(p as unknown as Record<string, unknown>);
    for (const s of p.liste) {
      if (vus.has(s.id)) continue;
      vus.add(s.id);
      eleves.push({ id: s.id, nom: s.nom, promotion: p });
    }
  }
  return eleves;
}

export function restriction(f: Pick<Fiche, 'eleveIds' | 'eleveId'>): string[] {
  if (Array.isArray(f.eleveIds)) return f.eleveIds.filter((x): x is string => typeof x === 'string');
  return typeof f.eleveId === 'string' && f.eleveId ? [f.eleveId] : [];
}

/** The students assessed: the promotions' (or the free list's), narrowed to the chosen ones while any is left. */
export function studentsOf(f: Fiche, promos: readonly Promo[]): EleveFiche[] {
  let liste = promoElevesOf(f, promos);
  if (!liste.length) liste = lignesNoms(texte(f.eleves)).map((nom, i) => ({ id: 'libre' + i, nom }));
  const choix = new Set(restriction(f));
  const retenus = liste.filter((e) => choix.has(e.id));
  return retenus.length ? retenus : liste;
}

/** A filled line has a level, 0 included. */
export function estRempli(r: { n?: unknown } | undefined, cle: string): boolean {
  if (!r || !estObjet(r.n)) return false;
  const v = propre(r.n as Dict<unknown>, cle);
  return v !== undefined && v !== null && v !== '';
}

/** Read without writing: the student's entry as stored, or undefined. */
export function lireRes(f: Fiche, id: string): Resultat | undefined {
  const r = estObjet(f.res) ? propre(f.res as Dict<Resultat>, id) : undefined;
  return estObjet(r) ? r : undefined;
}

/** The student's entry, created and repaired when needed; levels left by older scales are made whole. */
export function resOf(f: Fiche, id: string): Resultat {
  const res = resultats(f);
  let r = propre(res, id);
  if (!estObjet(r)) r = res[id] = { n: dict(), obs: dict(), appr: '' };
  if (!estObjet(r.n) || Object.getPrototypeOf(r.n) !== null) r.n = copieDict(r.n);
  if (!estObjet(r.obs) || Object.getPrototypeOf(r.obs) !== null) r.obs = copieDict(r.obs) as Dict<string>;
  if (r.p !== undefined && (!estObjet(r.p) || Object.getPrototypeOf(r.p) !== null)) r.p = copieDict(r.p) as Dict<number>;
  if (typeof r.appr !== 'string') r.appr = '';
  for (const [cle, v] of Object.entries(r.n)) {
    if (typeof v !== 'number' || !Number.isFinite(v)) continue;
    if (v < 0) r.n[cle] = 0;
    else if (!Number.isInteger(v)) r.n[cle] = Math.trunc(v);
  }
  return r;
}

function copieDict(v: unknown): Dict<unknown> {
  const d = dict<unknown>();
  if (estObjet(v)) for (const [k, x] of Object.entries(v)) d[k] = x;
  return d;
}

export function hasSaisie(r: Resultat | undefined): boolean {
  return !!r && estObjet(r.n) && Object.keys(r.n).some((k) => estRempli(r, k));
}

/** Filled lines of one student among the line keys `cles`. */
export function faitsDe(f: Fiche, id: string, cles: readonly string[]): number {
  const r = lireRes(f, id);
  return cles.filter((k) => estRempli(r, k)).length;
}

/** Filled lines and lines of the assessment, for one student. */
export function eleveDone(f: Fiche, id: string): { faits: number; lignes: number } {
  const cles = lignesOf(f).map(ligKey);
  return { faits: faitsDe(f, id, cles), lignes: cles.length };
}

export interface StatsClasse { els: number; lignes: number; faits: number; partiels: number }

/** The class's counts from each student's filled lines, however those are found. */
export function statsDe(eleves: readonly EleveFiche[], lignes: number, faits: (id: string) => number): StatsClasse {
  let complets = 0;
  let partiels = 0;
  for (const e of eleves) {
    const n = faits(e.id);
    if (lignes && n === lignes) complets++;
    else if (n > 0) partiels++;
  }
  return { els: eleves.length, lignes, faits: complets, partiels };
}

export function evalStats(f: Fiche, promos: readonly Promo[]): StatsClasse {
  const cles = lignesOf(f).map(ligKey);
  return statsDe(studentsOf(f, promos), cles.length, (id) => faitsDe(f, id, cles));
}

export type EtatRendu = '' | 'rendu' | 'nr' | 'disp';

export const LIBELLES_RENDU: Record<EtatRendu, string> = { '': '—', rendu: 'Rendu', nr: 'Non rendu', disp: 'Dispensé' };

export function estOf(r: Resultat | undefined): EtatRendu {
  if (!r) return '';
  if (r.nr) return 'nr';
  if (r.disp) return 'disp';
  if (r.rendu || hasSaisie(r)) return 'rendu';
  return '';
}
