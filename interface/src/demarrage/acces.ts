// What the start-up hands to every panel: the identity, and the entry map through the store.
import { dresserCatalogue, type EntreeCatalogue } from '../echange/catalogue';
import { ecrireIdentite, cleIdentite, faireIdentite, type Identite } from '../identite/identite';
import type { Entrees } from '../stockage/entrees';
import { creerGestionnaire } from '../stockage/gestionnaire';
import { cleFiches } from '../stockage/journal';
import { Magasin } from '../stockage/magasin';
import type { Issue, PlanificateurEnregistrement } from '../stockage/planificateur';
import { appliquerRemplacement } from '../stockage/remplacement';

export interface Acces {
  readonly identite: Identite;
  /** False, changing nothing, when a name is empty once normalised. */
  renommer(prenom: string, nomFamille: string): boolean;
  /** Saves what is pending and waits; an operation that hands the vault over goes on only when ok. */
  enregistrerMaintenant(): Promise<Issue>;
  ecrireEntree(cle: string, valeur: string): void;
  lireEntrees(): Entrees;
  /**
   * Replaces the whole map and rebuilds the interface from the vault. The page reloads only once
   * the new map is saved; on failure nothing has changed and the outcome says why.
   */
  remplacerEntrees(nouvelle: Entrees): Promise<Issue>;
  /** Stops saving and rebuilds the interface from the vault, which the host has replaced or locked. */
  recharger(): void;
  /** The referentials the given map holds, as the assessment screens project them; rebuilt each time. */
  dresserCatalogue(entrees: Entrees): Promise<EntreeCatalogue[]>;
}

export interface ContexteAcces {
  magasin: Magasin;
  planificateur: PlanificateurEnregistrement;
  identite: { courante: Identite };
  maintenant: () => Date;
  recharger: () => void;
}

export function creerAcces(c: ContexteAcces): Acces {
  const recharger = () => {
    c.planificateur.arreter();
    c.recharger();
  };
  return {
    get identite() {
      return c.identite.courante;
    },
    renommer(prenom, nomFamille) {
      const nouvelle = faireIdentite(prenom, nomFamille, c.identite.courante.id);
      if (!nouvelle) return false;
      c.identite.courante = nouvelle;
      c.magasin.setItem(cleIdentite, ecrireIdentite(nouvelle));
      return true;
    },
    enregistrerMaintenant: () => c.planificateur.vider(),
    ecrireEntree: (cle, valeur) => c.magasin.setItem(cle, valeur),
    lireEntrees: () => c.magasin.entrees(),
    dresserCatalogue: (entrees) => dresserCatalogue(entrees, window.orvelPont?.projeterReferentiel),
    async remplacerEntrees(nouvelle) {
      const avant = await c.planificateur.vider();
      if (!avant.ok) return avant;
      // The replacement runs on a copy with the same journal rules; the live store stays as the
      // screens know it until the vault holds the new map.
      const copie = new Magasin(
        c.magasin.entrees(),
        creerGestionnaire({
          fichesInitiales: c.magasin.getItem(cleFiches),
          nomCourant: () => c.identite.courante.nom,
          maintenant: c.maintenant,
          planifier: () => undefined,
        }),
      );
      appliquerRemplacement(copie, nouvelle);
      const issue = await c.planificateur.enregistrerAutre(copie.entrees());
      if (!issue.ok) return issue;
      recharger();
      return issue;
    },
    recharger,
  };
}
