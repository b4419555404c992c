// What every panel receives from the start-up; its own module so panels never import the start-up.
import type { CommandesCoffre } from '../hote/commandes-coffre';
import type { Hote } from '../hote/hote';
import type { IdParcours } from '../identite/compte';
import type { Magasin } from '../stockage/magasin';
import type { Acces } from './acces';

export interface ContextePanneaux {
  hote: Hote;
  coffre: CommandesCoffre;
  magasin: Magasin;
  acces: Acces;
  /**
   * Starts a guided tour. Set by the tour when it is wired, with the class `visites-guidees` on the
   * root; until then no button offers a tour.
   */
  demarrerParcours?: (id: IdParcours) => void;
  /** Starts receiving an exchange file; set by the exchange panel, which is wired first. */
  recevoirFichier?: () => void;
}

export type Panneau = (contexte: ContextePanneaux) => void | Promise<void>;
