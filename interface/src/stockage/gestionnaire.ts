// The store's change handler: keeps the journal in step with the saved assessments, then hands
// the latest snapshot to the scheduler.
import type { Entrees } from './entrees';
import { calculerJournal, cleFiches, cleJournal, ecrireJournal, lireJournal, VersionFiches } from './journal';
import type { GestionnaireChangements } from './magasin';

export interface ContexteGestionnaire {
  /** The assessments text as the vault handed it over. */
  fichesInitiales: string | null;
  /** The display name in force at the moment of the change. */
  nomCourant: () => string;
  maintenant: () => Date;
  planifier: (instantane: Entrees) => void;
}

export function creerGestionnaire(c: ContexteGestionnaire): GestionnaireChangements {
  let fichesPrecedentes: string | null | VersionFiches = c.fichesInitiales;
  return (instantane, magasin) => {
    const nouvelles = instantane[cleFiches] ?? null;
    const precedentes = fichesPrecedentes instanceof VersionFiches ? fichesPrecedentes.texte : fichesPrecedentes;
    // Read once per new text and kept for the next change.
    const fiches = nouvelles === precedentes ? fichesPrecedentes : new VersionFiches(nouvelles);
    const journal = calculerJournal({
      precedentes: fichesPrecedentes,
      nouvelles: fiches,
      journal: lireJournal(instantane[cleJournal]),
      maintenant: c.maintenant().toISOString(),
      par: c.nomCourant(),
    });
    // Remembered before the journal is written: that write comes back here and must find no change.
    fichesPrecedentes = fiches;
    if (journal === 'inchange') return c.planifier(instantane);
    const texte = ecrireJournal(journal);
    if (magasin.getItem(cleJournal) === texte) c.planifier(instantane);
    else magasin.setItem(cleJournal, texte);
  };
}
