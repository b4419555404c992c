import type { Dict } from '../commun/objets';

export type Kind = 'ues' | 'ecs' | 'blocs' | 'competences';

// Dictionary: each element once, with its wording, shared by every diploma-mention.
export interface DicoUe { id: string; nom: string; code: string; couleur: string }
export interface DicoEc { id: string; nom: string; couleur: string }
export interface DicoBloc { id: string; num: string; nom: string }
export interface DicoComp { id: string; code: string; libelle: string }
export interface Dico { ues: DicoUe[]; ecs: DicoEc[]; blocs: DicoBloc[]; competences: DicoComp[] }

// Referential of one diploma-mention: which elements it retains and how it links them.
export interface Lien { id: string; sems: string[] }
export interface EntreeUe { id: string; sems?: string[] }
export interface EntreeEc { id: string; ueId?: string; sems?: string[]; ects?: string; codes?: Dict<string> }
export interface EntreeBloc { id: string }
export interface EntreeComp { id: string; bloc?: string; ecs?: Lien[] }
export interface Referentiel {
  ues: EntreeUe[];
  ecs: EntreeEc[];
  blocs: EntreeBloc[];
  competences: EntreeComp[];
}

// Working view of the active diploma-mention: entries joined to their dictionary items.
export interface VueUe { id: string; nom: string; code: string; couleur: string; sems: string[]; diplomeId: string }
export interface VueEc {
  id: string; nom: string; couleur: string; ueId: string; sems: string[]; ects: string; codes: Dict<string>;
}
export interface VueBloc { id: string; num: string; nom: string; diplomeId: string }
export interface VueComp {
  id: string; code: string; libelle: string; bloc: string; ecs: Lien[]; ecIds: string[]; diplomeId: string;
}

export interface Diplome { id: string; nom: string; mention: string; code?: string; duree?: number }
export interface Niveau { annee: number; code: string; label: string; semestres?: string[] }
export interface Livrable { nom: string; type: string }
export interface Enseignant { id: string; prenom: string; nomFam: string; nom: string; discipline?: string }
export interface Etab { nom: string; uai: string; ville: string; academie: string }
export interface Version { id: string; date: string; note: string; snap: Referentiel }

/** School year → promotion id → course id → teacher ids. */
export type Affectations = Dict<Dict<Dict<string[]>>>;

/** The school data record, "dnmade.data", with its working view while the screens run. */
export interface Donnees {
  diplomes: Diplome[];
  activeDiplome: string;
  dico: Dico;
  refs: Dict<Referentiel>;
  versions?: Dict<Version[]>;
  valide?: Dict<string>;
  niveaux: Niveau[];
  blocTint: string;
  livrables: Livrable[];
  enseignants: Enseignant[];
  moi?: string;
  affectH?: Affectations;
  affect?: Dict<Dict<string[]>>;
  etab?: Etab;
  ecv2?: boolean;
  nvv2?: boolean;
  ues?: VueUe[];
  ecs?: VueEc[];
  blocs?: VueBloc[];
  competences?: VueComp[];
  _viewOf?: string;
}

// Projection REF: keyed by codes and names; only courses keep their id.
export interface EntreeProjetee { ec: string; id: string; nom: string; couleur: string; ue: string; sem: string; dn: string }
export interface RefProjete {
  meta: { diplome: string; diplomeNom: string; mention: string; blocTint: string; niveaux: Niveau[] };
  blocs: { num: string; nom: string }[];
  ues: { nom: string; couleur: string; code: string; sems: string[] }[];
  ecs: { id: string; nom: string; couleur: string; codes: Dict<string>; ue: string; sems: string[] }[];
  competences: { code: string; libelle: string; bloc: string; ecs: EntreeProjetee[] }[];
}
