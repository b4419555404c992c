import { aujourdhuiISO } from '../commun/dates';
import { dict, estObjet, texte, type Dict } from '../commun/objets';
import { uid } from '../etat/identifiants';
import { echelle, echelleDefaut, niveauxDe, type ReglagesEchelles } from './echelles';

// The assessment record ("fiche"): the draft under "dnmade.draft", saved copies under "dnmade.fiches".

export interface Item {
  code: string;
  ecs: string[];
  op: string;
  libelle: string;
  livrables: string[];
  coef?: number;
  critere?: string;
}

/** An operational competency: several items graded as one line. */
export interface Groupe {
  id: string;
  libelle: string;
  livrables: string[];
  critere?: string;
  coef?: number;
}

/** One student's results; `n`, `p` and `obs` are keyed by line key. */
export interface Resultat {
  n: Dict<unknown>;
  p?: Dict<number>;
  obs: Dict<string>;
  appr: string;
  rendu?: string;
  nr?: string;
  disp?: string;
  rest?: string;
}

export interface Fiche {
  id: string;
  titre: string;
  consignes: string;
  livrables: string[];
  semestre: string;
  semManuel?: boolean;
  classes: string[];
  classe: string;
  promoId: string;
  eleveIds?: string[];
  eleveId?: string;
  eleves: string;
  date: string;
  distribPrev?: string;
  renduPrev?: string;
  profs: string[];
  prof: string;
  ues: string[];
  ecCodes: string[];
  compCode: string;
  items: Item[];
  ops: Groupe[];
  preset: string;
  niveaux: string[];
  opts: { crit: boolean; obs: boolean; coef: boolean };
  /** Student id → results; prototype-free, since the ids come from data. */
  res: Dict<Resultat>;
  suivi?: Record<string, unknown>;
  restit?: Dict<string>;
  annulee?: string;
  refV?: string;
  demo?: boolean;
  [autre: string]: unknown;
}

export const SANS_TITRE = 'Sans titre';

/** A blank assessment on the default scale; the caller gives the semester. */
export function ficheVierge(options: {
  semestre: string;
  ech: ReglagesEchelles | undefined;
  aujourdhui: Date;
  enUsage?: (id: string) => boolean;
}): Fiche {
  const preset = echelleDefaut(options.ech);
  return migF({
    id: uid(options.enUsage),
    titre: '',
    consignes: '',
    livrables: [],
    semestre: options.semestre,
    classes: [],
    classe: '',
    promoId: '',
    eleves: '',
    date: aujourdhuiISO(options.aujourdhui),
    profs: [],
    prof: '',
    ues: [],
    ecCodes: [],
    compCode: '',
    items: [],
    ops: [],
    preset,
    niveaux: niveauxDe(preset, options.ech),
    opts: { crit: true, obs: true, coef: false },
    res: dict(),
  });
}

const chaines = (v: unknown): string[] => (Array.isArray(v) ? v.filter((x): x is string => typeof x === 'string') : []);

/** Names trimmed, empties dropped, each once in first-seen order; `classe` kept in step. */
export function setClasses(f: Fiche, noms: readonly unknown[]): void {
  const vus = new Set<string>();
  for (const n of noms) {
    const t = texte(n).trim();
    if (t) vus.add(t);
  }
  f.classes = [...vus];
  f.classe = f.classes.join(', ');
}

/** Repairs of older layouts, in place. */
export function migF<T extends Record<string, unknown>>(brut: T): Fiche & T {
  const f = brut as unknown as Fiche & Record<string, unknown>;
  if (!Array.isArray(f.ues)) f.ues = typeof f.ue === 'string' && f.ue ? [f.ue] : [];
  delete f.ue;
  if (!Array.isArray(f.classes)) f.classes = texte(f.classe).trim() ? [texte(f.classe).trim()] : [];
  setClasses(f, f.classes);
  f.res = lireResultats(f.res);
  return f as Fiche & T;
}

/** The results map, prototype-free, with only object entries. */
function lireResultats(v: unknown): Dict<Resultat> {
  const res = dict<Resultat>();
  if (!estObjet(v)) return res;
  for (const [id, r] of Object.entries(v)) if (estObjet(r)) res[id] = r as unknown as Resultat;
  return res;
}

/** The repairs of the draft read at start, in their order. */
export function reparerFiche(brut: Record<string, unknown>, ech: ReglagesEchelles | undefined): Fiche {
  const f = brut as Record<string, unknown>;
  if (f.preset !== undefined && f.preset !== null && f.preset !== '' && !echelle(f.preset)) {
    f.preset = echelleDefaut(ech);
    f.niveaux = niveauxDe(f.preset, ech);
  }
  if (typeof f.promoId !== 'string') f.promoId = '';
  if (typeof f.compCode !== 'string') f.compCode = '';
  migF(f);
  if (!Array.isArray(f.ops)) f.ops = [];
  if (!Array.isArray(f.livrables)) f.livrables = f.support ? [texte(f.support) || String(f.support)] : [];
  delete f.support;
  f.livrables = chaines(f.livrables);
  f.ops = (f.ops as unknown[]).filter(estObjet);
  for (const g of f.ops as Record<string, unknown>[]) {
    if (!Array.isArray(g.livrables)) g.livrables = [];
    if (!texte(g.libelle) && g.critere) g.libelle = texte(g.critere);
    if (typeof g.libelle !== 'string') g.libelle = '';
    if (typeof g.id !== 'string') g.id = String(g.id ?? '');
    delete g.critere;
  }
  f.items = (Array.isArray(f.items) ? f.items : []).filter((it): it is Record<string, unknown> => estObjet(it) && typeof it.code === 'string');
  for (const it of f.items as Record<string, unknown>[]) {
    if (typeof it.op !== 'string') it.op = '';
    if (typeof it.libelle !== 'string') it.libelle = '';
    if (!it.libelle && it.critere) it.libelle = texte(it.critere);
    delete it.critere;
    if (!Array.isArray(it.livrables)) it.livrables = (f.livrables as string[]).slice();
    if (!Array.isArray(it.ecs)) it.ecs = [];
  }
  if (!Array.isArray(f.ecCodes)) f.ecCodes = f.ecCode ? [texte(f.ecCode) || String(f.ecCode)] : [];
  delete f.ecCode;
  delete f.ec;
  completerChamps(f);
  return f as unknown as Fiche;
}

/** Fields a damaged record may lack, given their defaults so that the screens can read them. */
function completerChamps(f: Record<string, unknown>): void {
  for (const cle of ['id', 'titre', 'consignes', 'classe', 'eleves', 'prof', 'semestre', 'date'] as const)
    if (typeof f[cle] !== 'string') f[cle] = f[cle] === undefined || f[cle] === null ? '' : String(f[cle]);
  if (!f.id) f.id = uid();
  if (!f.semestre) f.semestre = 'S1';
  for (const cle of ['profs', 'ues', 'ecCodes'] as const) f[cle] = chaines(f[cle]);
  if (!Array.isArray(f.profs) || (f.profs as string[]).length === 0)
    f.profs = texte(f.prof).split(',').map((s) => s.trim()).filter(Boolean);
  if (!estObjet(f.opts)) f.opts = { crit: true, obs: true, coef: false };
  if (!Array.isArray(f.niveaux)) f.niveaux = [];
  f.niveaux = (f.niveaux as unknown[]).map((n) => String(n ?? ''));
}

/** The 1-based number of a group in its assessment, as in "OP 2". */
export function opIndex(f: Pick<Fiche, 'ops'>, id: string): number {
  return f.ops.findIndex((g) => g.id === id) + 1;
}

/** Student id → results, as a prototype-free map (also for copies read back from storage). */
export function resultats(f: Fiche): Dict<Resultat> {
  if (!f.res || Object.getPrototypeOf(f.res) !== null) f.res = lireResultats(f.res);
  return f.res;
}
