// The filters of "Mes évaluations": which saved assessments the teacher sees, and the summaries of
// the filter menus. The filter state lives in memory only.
import { tableau, texte } from '../commun/objets';
import { nomsPromotions, promoEnCours, promoShort } from '../etablissement/cohortes';
import { promoNomAuto } from '../etablissement/promotions';
import { mesPromoIds, moiNom } from '../etablissement/service';
import type { Ecole, Promo } from '../etablissement/types';
import { SEMS } from '../referentiel/codes';
import { lue } from './fiche-lue';
import { trierPromos } from './progression';
import { STATUTS, statutOf, type ContexteSuivi, type Statut } from './statut';

export interface Filtres { per: string[]; sem: string[]; st: Statut[]; q: string }

export const EN_COURS = 'cur';

export function filtresParDefaut(): Filtres {
  return { per: [EN_COURS], sem: [], st: [], q: '' };
}

export function filtresActifs(f: Filtres): boolean {
  return !(f.per.length === 1 && f.per[0] === EN_COURS && !f.sem.length && !f.st.length && f.q === '');
}

/**
 * What one paint needs to know of the school, computed once: promotions by name, which are in
 * progress today, whose they are. Reading a promotion's year brings its record up to date, which
 * is too slow to repeat for every assessment of a long list.
 */
export interface Repere {
  ctx: ContexteSuivi;
  parNom: Map<string, Promo>;
  /** The first promotion of each id. */
  parId: Map<string, Promo>;
  enCours: Set<Promo>;
  /** The promotions the user teaches, or null when every assessment is visible. */
  mesPromos: Set<string> | null;
  moi: string;
}

export function reperer(ctx: ContexteSuivi): Repere {
  const { ecole } = ctx;
  const parNom = new Map<string, Promo>();
  const parId = new Map<string, Promo>();
  for (const p of ecole.promos) {
    if (!parId.has(p.id)) parId.set(p.id, p);
    if (!parNom.has(p.nom)) parNom.set(p.nom, p);
    const auto = promoNomAuto(ecole.data, p);
    if (!parNom.has(auto)) parNom.set(auto, p);
  }
  return {
    ctx,
    parNom,
    parId,
    enCours: new Set(ecole.promos.filter((p) => promoEnCours(ecole, p))),
    mesPromos: mesPromoIds(ecole),
    moi: moiNom(ecole.data),
  };
}

/** What the filters read of an assessment: a stored record as it is, or a view of it. */
export interface EnteteFiche {
  titre?: unknown; semestre?: unknown; classes?: unknown; classe?: unknown; promoId?: unknown; profs?: unknown; prof?: unknown;
}

/** The promotions of an assessment: those named (its list, else its legacy text), and that of its legacy link. */
export function promotionsDe(f: EnteteFiche, r: Repere): Promo[] {
  const promos = nomsPromotions(f).map((n) => r.parNom.get(n)).filter((p): p is Promo => p !== undefined);
  const lien = f.promoId ? r.parId.get(f.promoId as string) : undefined;
  if (lien && !promos.includes(lien)) promos.push(lien);
  return promos;
}

function enseignantsDe(f: EnteteFiche): string[] {
  const profs = tableau(f.profs).filter((x): x is string => typeof x === 'string');
  return (profs.length ? profs : texte(f.prof).split(',')).map((n) => n.trim()).filter(Boolean);
}

/** What the filters read of one assessment, derived once for as long as the list and the school stay as they are. */
export interface Criteres {
  /** The title in lower case, as the search compares it. */
  titre: string;
  semestre: string;
  promos: Promo[];
  enseignants: string[];
}

export function criteres(f: EnteteFiche, r: Repere): Criteres {
  return { titre: texte(f.titre).toLowerCase(), semestre: texte(f.semestre), promos: promotionsDe(f, r), enseignants: enseignantsDe(f) };
}

/** Whether the assessment passes the filters; `statut` derives its status, only when the follow-up filter asks. */
export function sfMatch(f: EnteteFiche, filtres: Filtres, r: Repere, statut: () => Statut = () => statutOf(lue(f as Record<string, unknown>), r.ctx)): boolean {
  return correspond(criteres(f, r), filtres, r, statut);
}

/** `sfMatch` on criteria already derived: a keystroke in the search filters without deriving anything. */
export function correspond(c: Criteres, filtres: Filtres, r: Repere, statut: () => Statut, recherche = filtres.q.toLowerCase()): boolean {
  // Every condition must hold; the cheap ones go first, the search being the one typed into.
  if (recherche && !c.titre.includes(recherche)) return false;
  if (filtres.sem.length && !filtres.sem.includes(c.semestre)) return false;
  const promos = c.promos;
  if (r.mesPromos && !promos.some((p) => r.mesPromos!.has(p.id)) && !(r.moi && c.enseignants.includes(r.moi))) return false;
  if (filtres.per.length) {
    const courantes = filtres.per.includes(EN_COURS) && (!promos.length || promos.some((p) => r.enCours.has(p)));
    if (!courantes && !promos.some((p) => filtres.per.includes(p.id))) return false;
  }
  if (filtres.st.length && !filtres.st.includes(statut())) return false;
  return true;
}

/** The promotions of the menu: the visible ones, in progress first, each part ordered as the school lists them. */
export function promosDuMenu(r: Repere): { enCours: Promo[]; autres: Promo[] } {
  const visibles = trierPromos(r.ctx.ecole, r.ctx.ecole.promos.filter((p) => !r.mesPromos || r.mesPromos.has(p.id)));
  return { enCours: visibles.filter((p) => r.enCours.has(p)), autres: visibles.filter((p) => !r.enCours.has(p)) };
}

export function libellePromoMenu(ecole: Ecole, p: Promo): string {
  const court = promoShort(ecole, p);
  return (court ? court + ' — ' : '') + p.nom;
}

/** Promotion ids that no longer exist leave the filter. */
export function nettoyerPer(filtres: Filtres, ecole: Ecole): void {
  filtres.per = filtres.per.filter((id) => id === EN_COURS || ecole.promos.some((p) => p.id === id));
}

export function resumePromotions(filtres: Filtres, ecole: Ecole): string {
  if (!filtres.per.length) return 'Toutes les promotions';
  if (filtres.per.length > 2) return `${filtres.per.length} sélections`;
  return filtres.per
    .map((id) => {
      if (id === EN_COURS) return 'En cours';
      const p = ecole.promos.find((x) => x.id === id);
      return p ? promoShort(ecole, p) || p.nom : id;
    })
    .join(', ');
}

export function resumeSemestres(filtres: Filtres): string {
  return filtres.sem.length ? SEMS.filter((s) => filtres.sem.includes(s)).join(', ') : 'Tous les semestres';
}

export function resumeSuivi(filtres: Filtres): string {
  if (!filtres.st.length) return 'Tous les suivis';
  if (filtres.st.length === 1) return STATUTS[filtres.st[0]!].label;
  return `${filtres.st.length} suivis`;
}

