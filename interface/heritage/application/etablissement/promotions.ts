import { diplomeDe, dipCode } from '../referentiel/nommage';
import type { Donnees } from '../referentiel/types';

/** Length of a diploma-mention in years; 3 when missing, zero or unknown. */
export function dipDuree(data: Pick<Donnees, 'diplomes'>, diplomeId: string | undefined): number {
  const n = Number(diplomeDe(data, diplomeId)?.duree);
  return Number.isFinite(n) && n > 0 ? n : 3;
}

export function promoDuree(data: Pick<Donnees, 'diplomes'>, promo: { diplomeId?: string }): number {
  return dipDuree(data, promo.diplomeId);
}

/** "DNO-2025-2028": diploma code (or "DN"), start year, end year. */
export function promoNomAuto(data: Pick<Donnees, 'diplomes'>, promo: { diplomeId?: string; debut?: unknown }): string {
  const debut = Number(promo.debut);
  return `${dipCode(diplomeDe(data, promo.diplomeId)) || 'DN'}-${debut}-${debut + promoDuree(data, promo)}`;
}
