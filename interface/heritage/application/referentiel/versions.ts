import { aujourdhuiISO } from '../commun/dates';
import { copieProfonde, dict, estObjet, objets, propre, tableau, texte } from '../commun/objets';
import { promoNomAuto } from '../etablissement/promotions';
import { nomsPromotions } from '../etablissement/cohortes';
import type { Promo } from '../etablissement/types';
import { newId } from '../etat/identifiants';
import { KINDS, SEMS, lireCodes } from './codes';
import { absorb, emptyRef, lireLiens, materialize, refOf } from './modele';
import { projeterReferentiel } from './projection';
import type { Donnees, Kind, Referentiel, RefProjete, Version } from './types';

// Dated versions of a diploma-mention's referential. A version keeps the structure only (which
// elements, linked how); its wording comes from the dictionary when it is projected.

type Fiche = Record<string, unknown>;

const DATE_ISO = /^\d{4}-\d{2}-\d{2}$/;

/** The versions of a diploma-mention, newest first, created empty when missing. */
export function versionsOf(data: Donnees, diplomeId: string): Version[] {
  if (!estObjet(data.versions)) data.versions = dict<Version[]>();
  let liste = propre(data.versions, diplomeId);
  if (!Array.isArray(liste)) {
    liste = [];
    data.versions[diplomeId] = liste;
  }
  return liste;
}

/** The same list for reading only: nothing is created. */
export function versionsLues(data: Donnees, diplomeId: string): Version[] {
  return objets(propre(estObjet(data.versions) ? data.versions : undefined, diplomeId)) as unknown as Version[];
}

export function versionDe(data: Donnees, diplomeId: string, id: unknown): Version | undefined {
  if (typeof id !== 'string' || id === '') return undefined;
  return versionsLues(data, diplomeId).find((v) => v.id === id);
}

export function versionActive(data: Donnees, diplomeId: string): Version | undefined {
  return versionDe(data, diplomeId, propre(estObjet(data.valide) ? data.valide : undefined, diplomeId));
}

// Equality reads every entry with its defaults filled in, so that a snapshot stored with a missing
// field equals a working referential that holds the default value.
function entreeCanonique(k: Kind, e: Record<string, unknown>): unknown {
  switch (k) {
    case 'ues':
      return [e.id, Array.isArray(e.sems) ? e.sems : SEMS];
    case 'ecs': {
      const codes = lireCodes(e.codes);
      return [e.id, texte(e.ueId), tableau(e.sems), texte(e.ects), Object.keys(codes).sort().map((a) => [a, codes[a]])];
    }
    case 'blocs':
      return [e.id];
    case 'competences': {
      const liens = Array.isArray(e.ecs)
        ? lireLiens(e.ecs)
        : tableau(e.ecIds).filter((x): x is string => typeof x === 'string').map((id) => ({ id, sems: [] as string[] }));
      return [e.id, texte(e.bloc), liens.map((l) => [l.id, l.sems])];
    }
  }
}

/** Same entries, in the same order, with the same values, kind by kind in KINDS order. */
export function memeReferentiel(a: Referentiel | undefined, b: Referentiel | undefined): boolean {
  const forme = (r: Referentiel | undefined) =>
    JSON.stringify(KINDS.map((k) => objets(estObjet(r) ? r[k] : undefined).map((e) => entreeCanonique(k, e))));
  return forme(a) === forme(b);
}

/** Compares with the stored working referential: every edit of the view is written back when committed. */
export function refAJour(data: Donnees, diplomeId: string): boolean {
  const v = versionActive(data, diplomeId);
  return !!v && memeReferentiel(v.snap, propre(data.refs, diplomeId));
}

export type EtatVersions =
  | { etat: 'jamais' }
  | { etat: 'a-jour'; date: string }
  | { etat: 'modifie'; date: string };

export function etatVersions(data: Donnees, diplomeId: string): EtatVersions {
  const v = versionActive(data, diplomeId);
  if (!v) return { etat: 'jamais' };
  return { etat: refAJour(data, diplomeId) ? 'a-jour' : 'modifie', date: texte(v.date) };
}

/** The assessment's promotion: by its id, else by the first of its promotion names that matches. */
export function promoDeF(data: Donnees, promos: readonly Promo[], f: Fiche): Promo | undefined {
  const id = texte(f.promoId);
  const parId = id ? promos.find((p) => p.id === id) : undefined;
  if (parId) return parId;
  for (const nom of nomsPromotions(f)) {
    const p = promos.find((x) => promoNomAuto(data, x) === nom || x.nom === nom);
    if (p) return p;
  }
  return undefined;
}

/** The diploma-mention of the assessment's promotion, when it exists; else empty. */
export function mentionDeFiche(data: Donnees, promos: readonly Promo[], f: Fiche): string {
  const p = promoDeF(data, promos, f);
  return p && data.diplomes.some((d) => d.id === p.diplomeId) ? p.diplomeId : '';
}

/** The version id that governs a promotion: its own when valid, else the one in force, else empty. */
export function promoVid(data: Donnees, p: Promo): string {
  if (versionDe(data, p.diplomeId, p.refV)) return p.refV as string;
  return versionActive(data, p.diplomeId)?.id ?? '';
}

/** The version that governs the draft, or none (then the screens use the working referential). */
export function versionPourF(data: Donnees, promos: readonly Promo[], F: Fiche): Version | null {
  const A = data.activeDiplome;
  const P = promoDeF(data, promos, F);
  if (!P || P.diplomeId !== A) return null;
  const id = versionDe(data, A, F.refV) ? (F.refV as string) : promoVid(data, P);
  return versionDe(data, A, id) ?? null;
}

/**
 * The version a saved assessment of that diploma-mention is read through: its own, else the one that
 * governs its promotion; empty means the working referential.
 */
export function versionIdDeFiche(data: Donnees, promos: readonly Promo[], f: Fiche, diplomeId: string): string {
  if (versionDe(data, diplomeId, f.refV)) return f.refV as string;
  const P = promoDeF(data, promos, f);
  return P && P.diplomeId === diplomeId ? promoVid(data, P) : '';
}

/** What a promotion's progression reads: the version that governs it, else its mention's working referential. */
export function refDePromo(data: Donnees, p: Promo): RefProjete | null {
  return projeterReferentiel(data, p.diplomeId, promoVid(data, p));
}

export interface Usage { promos: Promo[]; fiches: number }

/** The promotions of the diploma-mention governed by the version, and the saved assessments made on it. */
export function versionUsage(data: Donnees, promos: readonly Promo[], fiches: readonly Fiche[], diplomeId: string, versionId: string): Usage {
  return {
    promos: promos.filter((p) => p.diplomeId === diplomeId && promoVid(data, p) === versionId),
    fiches: fiches.filter((f) => estObjet(f) && f.refV === versionId).length,
  };
}

export const estUtilisee = (u: Usage): boolean => u.promos.length > 0 || u.fiches > 0;

export interface Validation {
  version: Version;
  /** The version in force before, empty on a first validation. */
  prev: string;
  /** Whether promotions or saved assessments were pinned to the previous version (they then need storing). */
  promosEpinglees: boolean;
  fichesEpinglees: boolean;
}

/**
 * Freezes the active diploma-mention's working referential as a new version in force. What followed
 * the previous version stays on it; on a first validation everyone follows the new one.
 */
export function validerVersion(
  data: Donnees, promos: Promo[], fiches: Fiche[], date: string, note: string, aujourdhui: Date,
): Validation {
  const D = data.activeDiplome;
  absorb(data);
  const prev = versionActive(data, D)?.id ?? '';
  const R = refOf(data, D);
  const version: Version = {
    id: newId('v'),
    date: DATE_ISO.test(date.trim()) ? date.trim() : aujourdhuiISO(aujourdhui),
    note: note.trim(),
    snap: copieProfonde({ ues: R.ues, ecs: R.ecs, blocs: R.blocs, competences: R.competences }),
  };
  let promosEpinglees = false;
  let fichesEpinglees = false;
  // A version id that names none of D's versions counts as none: its holder followed the one in force.
  if (prev) {
    for (const p of promos) {
      if (p.diplomeId === D && !versionDe(data, D, p.refV)) {
        p.refV = prev;
        promosEpinglees = true;
      }
    }
    for (const f of fiches) {
      if (estObjet(f) && !versionDe(data, D, f.refV) && mentionDeFiche(data, promos, f) === D) {
        f.refV = prev;
        fichesEpinglees = true;
      }
    }
  }
  versionsOf(data, D).unshift(version);
  if (!estObjet(data.valide)) data.valide = dict<string>();
  data.valide[D] = version.id;
  return { version, prev, promosEpinglees, fichesEpinglees };
}

/** Puts a version's snapshot back as the working referential and in force; null for an unknown id. */
export function restaurerVersion(data: Donnees, versionId: string): Version | null {
  const D = data.activeDiplome;
  const v = versionDe(data, D, versionId);
  if (!v) return null;
  const snap = estObjet(v.snap) ? v.snap : emptyRef();
  const R = emptyRef();
  for (const k of KINDS) (R as unknown as Record<Kind, unknown[]>)[k] = copieProfonde(tableau(snap[k]));
  data.refs[D] = R;
  if (!estObjet(data.valide)) data.valide = dict<string>();
  data.valide[D] = v.id;
  materialize(data);
  return v;
}

/** Takes an unused version out of the list; the one in force leaves nothing in force. */
export function supprimerVersion(data: Donnees, promos: readonly Promo[], fiches: readonly Fiche[], diplomeId: string, versionId: string): boolean {
  if (!versionDe(data, diplomeId, versionId)) return false;
  if (estUtilisee(versionUsage(data, promos, fiches, diplomeId, versionId))) return false;
  const liste = versionsOf(data, diplomeId);
  liste.splice(liste.findIndex((v) => v.id === versionId), 1);
  if (estObjet(data.valide) && propre(data.valide, diplomeId) === versionId) delete data.valide[diplomeId];
  return true;
}

/** The chosen promotions move to the version; returns how many. */
export function appliquerVersion(promos: readonly Promo[], ids: ReadonlySet<string>, versionId: string): number {
  let n = 0;
  for (const p of promos) {
    if (ids.has(p.id)) {
      p.refV = versionId;
      n++;
    }
  }
  return n;
}

/** Counts of a referential's entries, kind by kind. */
export function comptes(r: Referentiel | undefined): Record<Kind, number> {
  const c = { ues: 0, ecs: 0, blocs: 0, competences: 0 };
  for (const k of KINDS) c[k] = objets(estObjet(r) ? r[k] : undefined).length;
  return c;
}
