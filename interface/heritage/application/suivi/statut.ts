// The status of an assessment is never stored: it is derived, each time, from its planned dates,
// the dated steps the teacher records, the results entered and the restitution marks.
import { estObjet, propre, tableau, texte, type Dict } from '../commun/objets';
import { former } from '../commun/pluriel';
import type { Ecole } from '../etablissement/types';
import { estRempli, hasSaisie, restriction, studentsOf, type EleveFiche } from '../evaluations/eleves';
import type { Resultat } from '../evaluations/fiche';
import { cleItem } from '../evaluations/lignes';
import type { Fiche } from './fiche-lue';

/** The follow-up record: dated steps, every key optional. */
export interface Suivi {
  saisie?: string; distrib?: string; butoir?: string; rendu?: string; evalDebut?: string;
  evalue?: string; mode?: string; restitue?: string; exporte?: string;
}

export type Statut = 'annulee' | 'prep' | 'distrib' | 'rendu' | 'evalcours' | 'eval' | 'restpart' | 'restit';

export interface ContexteSuivi {
  /** Today's UTC calendar date, "YYYY-MM-DD". */
  aujourdhui: string;
  /** The "Élèves" module: results are entered in the application. */
  eleves: boolean;
  ecole: Ecole;
  /** The students of each assessment, kept for one paint of a long list (`memoEleves()`). */
  memo?: MemoEleves;
}

interface GroupeEleves { eleves: EleveFiche[]; ids: Set<string> }

/**
 * The students of the assessments of one paint. Assessments of the same promotions share one
 * list: a large promotion is read once, not once per assessment.
 */
export interface MemoEleves { parFiche: WeakMap<Fiche, GroupeEleves>; parGroupe: Map<string, GroupeEleves> }

export function memoEleves(): MemoEleves {
  return { parFiche: new WeakMap(), parGroupe: new Map() };
}

function groupeDe(f: Fiche, ctx: ContexteSuivi): GroupeEleves {
  const memo = ctx.memo;
  let g = memo?.parFiche.get(f);
  if (g) return g;
  // What the list of students depends on: the promotions named, the legacy link, the choice, the free list.
  const cle = JSON.stringify([f.classes, f.promoId, restriction(f), texte(f.eleves)]);
  g = memo?.parGroupe.get(cle);
  if (!g) {
    const eleves = studentsOf(f, ctx.ecole.promos);
    g = { eleves, ids: new Set(eleves.map((e) => e.id)) };
    memo?.parGroupe.set(cle, g);
  }
  memo?.parFiche.set(f, g);
  return g;
}

/** The students of the assessment, read once per paint when the context keeps them. */
export function elevesDe(f: Fiche, ctx: ContexteSuivi): EleveFiche[] {
  return groupeDe(f, ctx).eleves;
}

/** The ids of the assessment's students, read once per paint when the context keeps them. */
export function idsElevesDe(f: Fiche, ctx: ContexteSuivi): ReadonlySet<string> {
  return groupeDe(f, ctx).ids;
}

/**
 * The result entries of the assessment's students: a student without an entry has no result, so
 * walking the entries gives the same counts as walking a large promotion, at the cost of the data.
 */
function* resultatsDesEleves(f: Fiche, ctx: ContexteSuivi): Generator<[string, Resultat]> {
  if (!estObjet(f.res)) return;
  const ids = idsElevesDe(f, ctx);
  for (const [id, r] of Object.entries(f.res as Dict<unknown>)) if (ids.has(id) && estObjet(r)) yield [id, r as unknown as Resultat];
}

export const STATUTS: Record<Statut, { rang: number; label: string; etape: number; commencee: boolean }> = {
  annulee: { rang: -1, label: 'Annulée', etape: -1, commencee: false },
  prep: { rang: 0, label: 'Préparée', etape: 0, commencee: false },
  distrib: { rang: 1, label: 'Distribuée', etape: 1, commencee: false },
  rendu: { rang: 1, label: 'Rendus à évaluer', etape: 2, commencee: false },
  evalcours: { rang: 2, label: 'Évaluation en cours', etape: 3, commencee: true },
  eval: { rang: 3, label: 'Évaluée', etape: 3, commencee: false },
  restpart: { rang: 4, label: 'Restituée en partie', etape: 4, commencee: true },
  restit: { rang: 5, label: 'Restituée', etape: 4, commencee: false },
};

/** The order of the follow-up filter. */
export const ORDRE_STATUTS: Statut[] = ['prep', 'distrib', 'rendu', 'evalcours', 'eval', 'restpart', 'restit', 'annulee'];

export const ETAPES = ['Préparée', 'Distribuée', 'Rendue', 'Évaluée', 'Restituée'] as const;

/** "03/10". */
export const fmtD = (iso: string): string => (/^\d{4}-\d{2}-\d{2}/.test(iso) ? `${iso.slice(8, 10)}/${iso.slice(5, 7)}` : iso);
/** "03/10/2026". */
export const fmtDLong = (iso: string): string => (/^\d{4}-\d{2}-\d{2}/.test(iso) ? `${fmtD(iso)}/${iso.slice(0, 4)}` : iso);

/** The follow-up record, created when absent; its entry date defaults to the assessment's date, else today. */
export function suiviOf(f: Fiche, aujourdhui: string): Suivi {
  if (!estObjet(f.suivi)) f.suivi = {};
  const s = f.suivi as Suivi;
  if (!s.saisie) s.saisie = texte(f.date) || aujourdhui;
  return s;
}

/** The follow-up as read, without adding anything to the record. */
function suiviLu(f: Fiche): Suivi {
  return (estObjet(f.suivi) ? f.suivi : {}) as Suivi;
}

export function restitDe(f: Fiche): Dict<string> {
  return (estObjet(f.restit) ? f.restit : {}) as Dict<string>;
}

/** The promotions a restitution is marked for: its list, else its legacy text, without empty names. */
export function promosRestitution(f: Fiche): string[] {
  const classes = tableau(f.classes).filter((c): c is string => typeof c === 'string');
  return (classes.length ? classes : [texte(f.classe)]).filter((n) => n !== '');
}

export function promoRestituee(f: Fiche, nom: string): string {
  return texte(propre(restitDe(f), nom));
}

/** Students whose results were returned to them, out of the students; none without the module. */
export function restEleves(f: Fiche, ctx: ContexteSuivi): { n: number; tot: number } {
  if (!ctx.eleves) return { n: 0, tot: 0 };
  let n = 0;
  for (const [, r] of resultatsDesEleves(f, ctx)) if (texte(r.rest) !== '') n++;
  return { n, tot: idsElevesDe(f, ctx).size };
}

/** Entry in the application: students begun, students complete, students. Absent and exempted count as both. */
export function saisieOrvel(f: Fiche, ctx: ContexteSuivi): { any: number; full: number; tot: number } {
  const cles = [...new Set(f.items.map(cleItem))];
  let any = 0;
  let full = 0;
  for (const [, r] of resultatsDesEleves(f, ctx)) {
    if (texte(r.nr) || texte(r.disp)) {
      any++;
      full++;
      continue;
    }
    const remplies = cles.filter((k) => estRempli(r, k)).length;
    if (remplies > 0) any++;
    if (cles.length > 0 && remplies === cles.length) full++;
  }
  return { any, full, tot: idsElevesDe(f, ctx).size };
}

export function statutOf(f: Fiche, ctx: ContexteSuivi): Statut {
  if (texte(f.annulee)) return 'annulee';
  const s = suiviOf(f, ctx.aujourdhui);
  const p = promosRestitution(f);
  const r = p.filter((nom) => promoRestituee(f, nom) !== '').length;
  const e = restEleves(f, ctx);
  if (s.restitue || (p.length > 0 && r === p.length) || (e.tot > 0 && e.n === e.tot)) return 'restit';
  if (r > 0 || e.n > 0) return 'restpart';
  const saisie = ctx.eleves ? saisieOrvel(f, ctx) : { any: 0, full: 0, tot: 0 };
  if (s.evalue || (saisie.tot > 0 && saisie.full === saisie.tot)) return 'eval';
  if (s.evalDebut || saisie.any > 0 || (!ctx.eleves && s.exporte)) return 'evalcours';
  const renduPrevu = texte(f.renduPrev) || texte(s.butoir);
  if (s.rendu || (renduPrevu && renduPrevu <= ctx.aujourdhui)) return 'rendu';
  const distribPrevue = texte(f.distribPrev);
  if (s.distrib || (distribPrevue && distribPrevue <= ctx.aujourdhui)) return 'distrib';
  return 'prep';
}

export function evalueeF(f: Fiche, ctx: ContexteSuivi): boolean {
  return STATUTS[statutOf(f, ctx)].rang >= 3;
}

/** Result entries holding individual results: a filled line, an observation, an appreciation or a return date. */
export function nbIndiv(f: Fiche): number {
  if (!estObjet(f.res)) return 0;
  let n = 0;
  for (const v of Object.values(f.res)) {
    if (!estObjet(v)) continue;
    const obs = estObjet(v.obs) && Object.values(v.obs).some((o) => typeof o === 'string' && o.trim() !== '');
    if (hasSaisie(v as never) || obs || texte(v.appr).trim() !== '' || texte(v.rest) !== '') n++;
  }
  return n;
}

/** Students with no hand-in state (neither handed in, absent, exempted, nor graded); none without the module. */
export function rendusManquants(f: Fiche, ctx: ContexteSuivi): number {
  if (!ctx.eleves) return 0;
  let avecEtat = 0;
  for (const [, r] of resultatsDesEleves(f, ctx)) if (texte(r.nr) || texte(r.disp) || texte(r.rendu) || hasSaisie(r)) avecEtat++;
  return idsElevesDe(f, ctx).size - avecEtat;
}

/** The latest restitution date: of the whole, of each promotion and, with the module, of each student. */
export function derniereRestitution(f: Fiche, ctx: ContexteSuivi): string {
  const dates = [texte(suiviLu(f).restitue), ...Object.values(restitDe(f)).map(texte)];
  if (ctx.eleves) for (const [, r] of resultatsDesEleves(f, ctx)) dates.push(texte(r.rest));
  return dates.filter(Boolean).sort().at(-1) ?? '';
}

/** The grey line under the status: the next thing to do. */
export function ligneSuivante(f: Fiche, st: Statut, ctx: ContexteSuivi): string {
  const s = suiviLu(f);
  switch (st) {
    case 'annulee':
      return `annulée le ${fmtD(texte(f.annulee))}`;
    case 'prep': {
      const d = texte(f.distribPrev) || texte(s.distrib);
      return d ? `→ distribution prévue le ${fmtD(d)}` : '→ à distribuer (date non fixée)';
    }
    case 'distrib': {
      const d = texte(f.renduPrev) || texte(s.butoir) || texte(s.rendu);
      return d ? `→ rendu attendu le ${fmtD(d)}` : '→ rendu attendu (date non fixée)';
    }
    case 'rendu':
      return ctx.eleves ? '→ saisir les évaluations' : '→ exporter la grille et évaluer';
    case 'evalcours': {
      if (!ctx.eleves) return '→ marquer terminée une fois évaluée';
      const { full, tot } = saisieOrvel(f, ctx);
      return former('→ {n} élève{s} à saisir ({full}/{tot})', tot - full, { n: tot - full, full, tot });
    }
    case 'eval':
      return '→ à restituer aux élèves';
    case 'restpart': {
      const e = restEleves(f, ctx);
      return e.n > 0 ? former('→ à restituer à {n} élève{s}', e.tot - e.n, { n: e.tot - e.n }) : '→ promotion restante à restituer';
    }
    case 'restit': {
      const d = derniereRestitution(f, ctx);
      return d ? `✓ terminée le ${fmtD(d)}` : '✓ terminée';
    }
  }
}

/** The tooltip of the whole timeline cell. */
export function infobulleSuivi(f: Fiche, ctx: ContexteSuivi): string {
  const s = suiviOf(f, ctx.aujourdhui);
  const parties = [`Saisie le ${fmtD(texte(s.saisie))}`];
  const dp = texte(f.distribPrev);
  parties.push(dp ? `distribution prévue le ${fmtD(dp)}` : 'distribution non datée');
  const rp = texte(f.renduPrev) || texte(s.butoir);
  parties.push(rp ? `rendu prévu le ${fmtD(rp)}` : 'rendu non daté');
  if (s.evalue) parties.push(`terminée le ${fmtD(s.evalue)}`);
  const rest = derniereRestitution(f, ctx);
  if (rest) parties.push(`restituée le ${fmtD(rest)}`);
  return parties.join(' · ');
}

export type EtatPoint = 'plein' | 'moitie' | 'vide';

/** The five dots of the timeline: passed steps full, the current one full or half full, later ones empty. */
export function pointsFrise(st: Statut): EtatPoint[] {
  const { etape, commencee } = STATUTS[st];
  return ETAPES.map((_, k) => (k < etape ? 'plein' : k === etape ? (commencee ? 'moitie' : 'plein') : 'vide'));
}

export function etatEtape(st: Statut, k: number): string {
  const { etape, commencee } = STATUTS[st];
  if (k < etape || (k === etape && !commencee)) return 'étape franchie';
  if (k === etape) return 'étape commencée';
  return 'à venir';
}

export const AIDE_SUIVI =
  'Chaque évaluation avance sur 5 étapes : ' + ETAPES.join(' → ') + '. ' +
  'Point plein = étape franchie, point à moitié plein = étape commencée. Distribuée et Rendue avancent seules avec les dates prévues ; ' +
  'les suivantes avec vos actions (saisie ou export de la grille, « Terminer », « Marquer restituée »). La ligne grise indique la prochaine chose à faire.';
