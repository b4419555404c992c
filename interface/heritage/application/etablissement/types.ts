import type { Donnees } from '../referentiel/types';
import type { Personne } from './personnes';

export interface Promo {
  id: string;
  nom: string;
  debut: number;
  diplomeId: string;
  liste: Personne[];
  eleves: string;
  refV?: string;
  as?: string;
  annee?: number;
}

/** What the school operations read: the records, today, and the school year the screens work in. */
export interface Ecole {
  data: Donnees;
  promos: Promo[];
  aujourdhui: Date;
  /** The school year of the assessment being composed (its dates), else today's. */
  anneeCourante: string;
}
