// The last step of receiving: the choices applied to the store as it is now, then handed over.
import type { Acces } from '../demarrage/acces';
import type { Issue } from '../stockage/planificateur';
import type { ComparaisonEvaluation, ComparaisonReferentiel } from './comparaison';
import { appliquerReception, type ChoixReception, type ContexteApplication } from './fusion';

/**
 * Reads the map at this moment (never the snapshot the dialog was built from, which would revert
 * whatever was saved meanwhile), applies the choices and replaces the map. On failure nothing has
 * changed and the outcome says why; on success the interface restarts.
 */
export function appliquerChoix(
  acces: Pick<Acces, 'lireEntrees' | 'remplacerEntrees'>,
  evaluations: readonly ComparaisonEvaluation[],
  referentiels: readonly ComparaisonReferentiel[],
  choix: ChoixReception,
  contexte: ContexteApplication,
): Promise<Issue> {
  let nouvelles;
  try {
    nouvelles = appliquerReception(acces.lireEntrees(), evaluations, referentiels, choix, contexte).entrees;
  } catch (erreur) {
    return Promise.resolve({ ok: false, erreur });
  }
  return acces.remplacerEntrees(nouvelles);
}
