import { estObjet } from '../commun/objets';

// The optional modules of the assessment screens, in display order, and the keys of former
// modules that are now part of the base and always on.

export type CleModule = 'base' | 'eleves' | 'dn';

export interface Module {
  cle: CleModule;
  nom: string;
  defaut: boolean;
  verrouille: boolean;
  requiert?: CleModule;
  /** The guided tour the row offers. */
  visite?: string;
  description: string;
}

export const MODULES: readonly Module[] = [
  {
    cle: 'base', nom: 'Base', defaut: true, verrouille: true,
    description: "Toujours actif. Composer une évaluation (livrables, compétences, regroupements, consignes et attendus, rattachement aux UE et EC), l'enregistrer dans Mes évaluations avec son suivi, l'exporter en Word, Excel ou OpenDocument ; explorer et importer le référentiel ; décrire l'établissement (mentions, enseignants, promotions, répartition de service) et suivre la progression des promotions.",
  },
  {
    cle: 'eleves', nom: 'Élèves', defaut: false, verrouille: false, visite: 'eleves',
    description: "Gestion nominative des évaluations directement dans l'application, élève par élève : promotions nominatives, saisie de chaque élève ligne par ligne (grille de la promo ou fiche individuelle, observations, appréciation), non-rendus, restitution par élève, un document Word par élève, et la page « Progression élève » pour savoir où en est chacun dans le semestre et dans l'acquisition des compétences.",
  },
  {
    cle: 'dn', nom: 'Niveaux DN MADE', defaut: false, verrouille: false, requiert: 'eleves', visite: 'niveaux',
    description: "Attribue à chaque élève le niveau DN MADE atteint sur chaque compétence : Initié en année 1, Guidé en année 2, Autonome en année 3, dès qu'il y est évalué avec un niveau de maîtrise suffisant. Affiché dans « Progression élève », dans les intitulés d'année et dans les exports.",
  },
];

export const BASE_KEYS = ['base', 'ec', 'consignes', 'fiches', 'referentiel'] as const;

export type Modules = Record<string, unknown>;

export function module(cle: string): Module | undefined {
  return MODULES.find((m) => m.cle === cle);
}

export function modDefaults(): Modules {
  const mod: Modules = {};
  for (const m of MODULES) mod[m.cle] = m.defaut;
  for (const k of BASE_KEYS) mod[k] = true;
  return mod;
}

/** Switches off every module whose required module is off; returns the modules it switched off. */
export function modDeps(mod: Modules): Module[] {
  const eteints: Module[] = [];
  for (let change = true; change; ) {
    change = false;
    for (const m of MODULES) {
      if (m.requiert && mod[m.cle] === true && mod[m.requiert] !== true) {
        mod[m.cle] = false;
        eteints.push(m);
        change = true;
      }
    }
  }
  return eteints;
}

function forcerBase(mod: Modules): Modules {
  for (const k of BASE_KEYS) mod[k] = true;
  return mod;
}

/** Stored switches (anything) laid over the defaults, dependencies applied, the base forced on. */
export function normaliserModules(lu: unknown): Modules {
  const mod: Modules = { ...modDefaults(), ...(estObjet(lu) ? lu : {}) };
  modDeps(mod);
  return forcerBase(mod);
}

export function modulesActifs(mod: Modules): number {
  return MODULES.filter((m) => mod[m.cle] === true).length;
}

/** What a row shows and allows. */
export function etatModule(mod: Modules, m: Module): { actif: boolean; modifiable: boolean; statut: string } {
  const requis = m.requiert ? module(m.requiert) : undefined;
  const requisEteint = requis !== undefined && mod[requis.cle] !== true;
  const statut = m.verrouille ? 'toujours actif'
    : requisEteint ? 'activez d\'abord le module ' + requis.nom
    : !m.defaut ? 'désactivé par défaut'
    : '';
  return { actif: mod[m.cle] === true, modifiable: !m.verrouille && !requisEteint, statut };
}

/**
 * Switches one module and applies the dependencies; returns the switch's message and one message
 * per module switched off with it, or null when the switch cannot change (locked, unknown, or its
 * requirement is off).
 */
export function basculerModule(mod: Modules, cle: string, actif: boolean): { message: string; dependances: string[] } | null {
  const m = module(cle);
  if (!m || !etatModule(mod, m).modifiable) return null;
  mod[cle] = actif;
  const dependances = modDeps(mod).map((d) => `${d.nom} désactivé aussi : il nécessite le module ${m.nom}.`);
  forcerBase(mod);
  return { message: `${m.nom} : ${actif ? 'activé' : 'désactivé'}`, dependances };
}

/** "Valeurs par défaut": every switch back to its default, in place. */
export function remettreParDefaut(mod: Modules): void {
  for (const k of Object.keys(mod)) delete mod[k];
  Object.assign(mod, modDefaults());
}
