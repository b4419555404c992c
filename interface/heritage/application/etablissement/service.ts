import { dict, propre, type Dict } from '../commun/objets';
import type { Donnees } from '../referentiel/types';
import { anneeScolaire } from './annee-scolaire';
import type { Ecole, Promo } from './types';

/** The allocation history; an undated legacy map is first folded into today's school year. */
export function affH(data: Donnees, aujourdhui: Date): Dict<Dict<Dict<string[]>>> {
  if (!data.affectH) data.affectH = dict();
  if (data.affect) {
    const as = anneeScolaire(null, aujourdhui);
    const an = propre(data.affectH, as) ?? (data.affectH[as] = dict());
    for (const [promoId, parCours] of Object.entries(data.affect)) an[promoId] = parCours;
    delete data.affect;
  }
  return data.affectH;
}

/** Course id → teacher ids for a promotion and a school year, created when missing. */
export function affectOf(data: Donnees, promoId: string, anneeScol: string | undefined, aujourdhui: Date): Dict<string[]> {
  const h = affH(data, aujourdhui);
  const as = anneeScol || anneeScolaire(null, aujourdhui);
  const an = propre(h, as) ?? (h[as] = dict());
  return propre(an, promoId) ?? (an[promoId] = dict());
}

/** The same, read-only: an empty map when nothing was allocated. */
export function affGet(data: Donnees, promoId: string, anneeScol: string | undefined, aujourdhui: Date): Dict<string[]> {
  const h = affH(data, aujourdhui);
  return propre(propre(h, anneeScol || anneeScolaire(null, aujourdhui)), promoId) ?? dict();
}

export function teachesPromo(data: Donnees, promoId: string, enseignantId: string, aujourdhui: Date): boolean {
  for (const an of Object.values(affH(data, aujourdhui))) {
    const parCours = propre(an, promoId);
    if (parCours && Object.values(parCours).some((ids) => Array.isArray(ids) && ids.includes(enseignantId))) return true;
  }
  return false;
}

/** The promotions the user teaches, or null when every promotion is visible. */
export function mesPromoIds(ecole: Ecole): Set<string> | null {
  const moi = ecole.data.moi;
  if (!moi) return null;
  const ids = new Set(ecole.promos.filter((p) => teachesPromo(ecole.data, p.id, moi, ecole.aujourdhui)).map((p) => p.id));
  return ids.size ? ids : null;
}

export function promoVisible(ecole: Ecole, p: Promo): boolean {
  const ids = mesPromoIds(ecole);
  return ids === null || ids.has(p.id);
}

export function moiNom(data: Donnees): string {
  return data.enseignants.find((e) => e.id === data.moi)?.nom ?? '';
}
