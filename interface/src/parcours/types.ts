import type { IdParcours } from '../identite/compte';

export type { IdParcours };

export interface Indicateurs {
  referentiel: boolean;
  promotions: number;
  elevesInscrits: number;
  enseignants: number;
  repartition: boolean;
  evaluations: number;
  moduleEleves: boolean;
  moduleNiveaux: boolean;
}

export type Geste = 'cliquer' | 'remplir' | 'regarder';

/** A step; targets and pointer are selectors, the first visible target outside the bubble is used. */
export interface Etape {
  titre: string;
  texte: string;
  texteFait?: string;
  cibles?: readonly string[];
  pointeur?: string;
  geste?: Geste;
  /** A screen test: true moves the tour on at once. */
  atteinte?: (doc: Document) => boolean;
  /** True on arrival: the step is skipped. */
  groupeFait?: (i: Indicateurs) => boolean;
  /** Becoming true: the step is celebrated, then the tour moves on. */
  but?: (i: Indicateurs) => boolean;
  avancerAuClic?: boolean;
}

export interface Parcours {
  id: IdParcours;
  titre: string;
  chapitres: readonly string[];
  etapes: readonly Etape[];
}
