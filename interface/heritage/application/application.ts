import './application.css';
import { charger } from './chargement/demarrage';
import { normaliserEchelles } from './evaluations/echelles';
import { brancherFiches } from './evaluations/enregistrement';
import { monterMesEvaluations } from './evaluations/ecrans/mes-evaluations';
import './evaluations/ecrans/evaluations.css';
import type { Stockage } from './etat/stockage';
import { projeterReferentiel } from './referentiel/projection';
import type { RefProjete } from './referentiel/types';

performance.mark('orvel-ecrans-debut');

/** What the assessment screens need of the shell's bridge. */
interface Pont {
  stockage: Stockage;
  telechargements: { save(demande: { filename: string; data: unknown; eleves?: boolean }): Promise<void> };
  projeterReferentiel?: (diplomeId: string, versionId: string) => RefProjete | null;
}

const pont = (window as unknown as { orvelPont?: Pont }).orvelPont;
if (!pont?.stockage) throw new Error('orvelPont absent : les écrans d’évaluation ne peuvent pas démarrer');

const etat = charger(pont.stockage, { normaliserEchelles });
brancherFiches(etat);

const vueEvaluations = document.getElementById('v-saved');
// The tab "Mes évaluations"; the list of saved assessments plugs into `mesEvaluations`.
const mesEvaluations = vueEvaluations ? monterMesEvaluations(etat, vueEvaluations) : null;

// The screens are drawn here, then the first frame is marked for the load benchmark.
requestAnimationFrame(() => performance.mark('orvel-ecrans-peints'));

pont.projeterReferentiel = (diplomeId, versionId) => projeterReferentiel(etat.DATA, diplomeId, versionId);

// The school data record exists in the store from the first start on: the exchange reads it there.
etat.persistData();
