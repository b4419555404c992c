import type { OrvelPont } from '../../src/pont/pont';
import './application.css';
import { charger } from './chargement/demarrage';
import { projeterReferentiel } from './referentiel/projection';

performance.mark('orvel-ecrans-debut');

// The store is taken once, at the start, and used for every read and write.
const pont: OrvelPont | undefined = window.orvelPont;
if (!pont?.stockage) throw new Error('orvelPont absent : les écrans d’évaluation ne peuvent pas démarrer');

const etat = charger(pont.stockage);

// The screens are drawn here, then the first frame is marked for the load benchmark.
requestAnimationFrame(() => performance.mark('orvel-ecrans-peints'));

pont.projeterReferentiel = (diplomeId, versionId) => projeterReferentiel(etat.DATA, diplomeId, versionId);

// The school data record exists in the store from the first start on: the exchange reads it there.
etat.persistData();
performance.mark('orvel-ecrans-charges');
