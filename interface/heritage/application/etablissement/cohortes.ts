import { objets, propre, texte } from '../commun/objets';
import { migPromoCohorte } from '../chargement/promotions';
import { COULEUR_NEUTRE, trierParNum } from '../referentiel/codes';
import { anneeCode, diplomeDe, dipCode } from '../referentiel/nommage';
import { anneeScolaire, asStart } from './annee-scolaire';
import { promoDuree, promoNomAuto } from './promotions';
import type { Ecole, Promo } from './types';

const anneeDuJour = (ecole: Ecole) => anneeScolaire(null, ecole.aujourdhui);

/** Year of study in a school year: below 1 before the start, above the length once finished. */
export function promoAnneeAt(ecole: Ecole, p: Promo, anneeScol: string): number {
  migPromoCohorte(ecole.data, p as unknown as Record<string, unknown>, ecole.anneeCourante);
  const y = asStart(anneeScol);
  return y === null ? 1 : y - p.debut + 1;
}

/** Caches on the promotion its school year and its year of study, clamped to its length. */
export function promoLive(ecole: Ecole, p: Promo, anneeScol?: string): Promo {
  const as = anneeScol || ecole.anneeCourante;
  const a = promoAnneeAt(ecole, p, as);
  p.as = as;
  p.annee = Math.min(Math.max(a, 1), promoDuree(ecole.data, p));
  return p;
}

export function promoEnCours(ecole: Ecole, p: Promo): boolean {
  const a = promoAnneeAt(ecole, p, anneeDuJour(ecole));
  return a >= 1 && a <= promoDuree(ecole.data, p);
}

/** "DNO2" for a current promotion of the active mention, "DNE1" for another mention's, "" when not current. */
export function promoShort(ecole: Ecole, p: Promo): string {
  if (!promoEnCours(ecole, p)) return '';
  const a = promoAnneeAt(ecole, p, anneeDuJour(ecole));
  const { data } = ecole;
  return p.diplomeId === data.activeDiplome ? anneeCode(data, a) : dipCode(diplomeDe(data, p.diplomeId)) + a;
}

export function promoParNom(ecole: Ecole, nom: string): Promo | undefined {
  return ecole.promos.find((p) => promoNomAuto(ecole.data, p) === nom || p.nom === nom);
}

export function promoDisp(ecole: Ecole, nom: string): string {
  const p = promoParNom(ecole, nom);
  return (p && promoShort(ecole, p)) || nom;
}

/** The promotion names of an assessment (its list, or its legacy comma-separated text). */
export function nomsPromotions(fiche: { classes?: unknown; classe?: unknown }): string[] {
  if (Array.isArray(fiche.classes)) return fiche.classes.filter((n): n is string => typeof n === 'string');
  return texte(fiche.classe).split(',').map((n) => n.trim()).filter(Boolean);
}

export function classesDisp(ecole: Ecole, fiche: { classes?: unknown; classe?: unknown }): string {
  return nomsPromotions(fiche).map((n) => promoDisp(ecole, n)).join(', ');
}

export function promoLabel(ecole: Ecole, p: Promo): string {
  promoLive(ecole, p);
  const court = promoShort(ecole, p);
  const n = p.liste.length;
  return (court ? court + ' — ' : '') + (p.nom || 'Sans nom') + ' · Année ' + p.annee +
    (p.as ? ' · ' + p.as : '') + ` (${n} élève${n >= 2 ? 's' : ''})`;
}

export interface EcDePromo { id: string; code: string; nom: string; couleur: string; ue: string; ueId: string }

/** The courses a promotion follows in a school year: those of its mention's working referential coded for its year. */
export function promoEcs(ecole: Ecole, p: Promo, anneeScol: string = anneeDuJour(ecole)): EcDePromo[] {
  const a = String(promoAnneeAt(ecole, p, anneeScol));
  const { data } = ecole;
  const R = propre(data.refs, p.diplomeId);
  if (!R) return [];
  const cours = new Map(data.dico.ecs.map((c) => [c.id, c]));
  const unites = new Map(data.dico.ues.map((u) => [u.id, u]));
  const liste: EcDePromo[] = [];
  for (const e of objets(R.ecs)) {
    const code = texte(propre(e.codes as Record<string, string> | undefined, a)).trim();
    if (!code) continue;
    const c = cours.get(e.id as string);
    const ueId = texte(e.ueId);
    const u = unites.get(ueId);
    liste.push({
      id: e.id as string, code, nom: c?.nom.trim() || code, couleur: c?.couleur || u?.couleur || COULEUR_NEUTRE, ue: u?.nom ?? '', ueId,
    });
  }
  return trierParNum(liste, (x) => x.code);
}
