import { dict, estObjet, objets, propre, texte, texteOuNombre, tableau, copieProfonde } from '../commun/objets';
import { newId } from '../etat/identifiants';
import { COULEUR_NEUTRE, KINDS, PREFIXE, SEMS, lireCodes } from './codes';
import type {
  Donnees, EntreeComp, EntreeEc, Kind, Lien, Referentiel, VueBloc, VueComp, VueEc, VueUe,
} from './types';

export function emptyRef(): Referentiel {
  return { ues: [], ecs: [], blocs: [], competences: [] };
}

/** The referential of a diploma-mention, created empty when missing. */
export function refOf(data: Pick<Donnees, 'refs'>, id: string): Referentiel {
  let r = propre(data.refs, id);
  if (!r) {
    r = emptyRef();
    data.refs[id] = r;
  }
  for (const k of KINDS) if (!Array.isArray(r[k])) (r as unknown as Record<Kind, unknown[]>)[k] = [];
  return r;
}

export function lireLiens(v: unknown): Lien[] {
  return objets(v)
    .filter((l) => typeof l.id === 'string' && l.id !== '')
    .map((l) => ({ id: l.id as string, sems: tableau<string>(l.sems).slice() }));
}

function parId<T extends { id: string }>(items: readonly T[]): Map<string, T> {
  const m = new Map<string, T>();
  for (const it of items) if (estObjet(it) && typeof it.id === 'string' && !m.has(it.id)) m.set(it.id, it);
  return m;
}

function entrees(r: Referentiel, k: Kind): Record<string, unknown>[] {
  return objets(r[k]).filter((e) => typeof e.id === 'string' && e.id !== '');
}

/** Builds the working view of the active diploma-mention: its entries joined to the dictionary. */
export function materialize(data: Donnees): Donnees {
  const A = data.activeDiplome;
  const R = refOf(data, A);
  const du = parId(data.dico.ues), de = parId(data.dico.ecs), db = parId(data.dico.blocs), dc = parId(data.dico.competences);

  data.ues = [];
  for (const e of entrees(R, 'ues')) {
    const d = du.get(e.id as string);
    if (!d) continue;
    const vue: VueUe = {
      id: d.id, nom: texte(d.nom), code: texte(d.code), couleur: texte(d.couleur),
      sems: Array.isArray(e.sems) ? (e.sems as string[]).slice() : SEMS.slice(), diplomeId: A,
    };
    data.ues.push(vue);
  }
  data.ecs = [];
  for (const e of entrees(R, 'ecs')) {
    const d = de.get(e.id as string);
    if (!d) continue;
    const vue: VueEc = {
      id: d.id, nom: texte(d.nom), couleur: texte(d.couleur).trim() || COULEUR_NEUTRE,
      ueId: texte(e.ueId), sems: tableau<string>(e.sems).slice(), ects: texteOuNombre(e.ects), codes: lireCodes(e.codes),
    };
    data.ecs.push(vue);
  }
  data.blocs = [];
  for (const e of entrees(R, 'blocs')) {
    const d = db.get(e.id as string);
    if (!d) continue;
    const vue: VueBloc = { id: d.id, num: texteOuNombre(d.num), nom: texte(d.nom), diplomeId: A };
    data.blocs.push(vue);
  }
  data.competences = [];
  for (const e of entrees(R, 'competences')) {
    const d = dc.get(e.id as string);
    if (!d) continue;
    const ecs = lireLiens(e.ecs);
    const vue: VueComp = {
      id: d.id, code: texte(d.code), libelle: texte(d.libelle), bloc: texteOuNombre(e.bloc),
      ecs, ecIds: ecs.map((l) => l.id), diplomeId: A,
    };
    data.competences.push(vue);
  }
  data._viewOf = A;
  return data;
}

const CHAMPS_DICO = {
  ues: ['nom', 'code', 'couleur'],
  ecs: ['nom', 'couleur'],
  blocs: ['num', 'nom'],
  competences: ['code', 'libelle'],
} as const;

function copieEntree(k: Kind, item: Record<string, unknown>, id: string): Record<string, unknown> {
  switch (k) {
    case 'ues':
      return Array.isArray(item.sems) ? { id, sems: (item.sems as string[]).slice() } : { id };
    case 'ecs': {
      const e: Record<string, unknown> = { id };
      if (item.ueId !== undefined) e.ueId = item.ueId;
      if (Array.isArray(item.sems)) e.sems = (item.sems as string[]).slice();
      if (item.ects !== undefined) e.ects = item.ects;
      if (item.codes !== undefined) e.codes = lireCodes(item.codes);
      return e;
    }
    case 'blocs':
      return { id };
    case 'competences': {
      const e: Record<string, unknown> = { id };
      if (item.bloc !== undefined) e.bloc = item.bloc;
      e.ecs = Array.isArray(item.ecs)
        ? lireLiens(item.ecs)
        : tableau<unknown>(item.ecIds).filter((x): x is string => typeof x === 'string').map((x) => ({ id: x, sems: [] }));
      return e;
    }
  }
}

/** Writes the working view back into the referential it was built from and into the dictionary. */
export function absorb(data: Donnees): Donnees {
  const A = data._viewOf;
  if (!A || !data.diplomes.some((d) => d.id === A)) return data;
  const R = refOf(data, A);
  for (const k of KINDS) {
    const vue = data[k];
    if (!Array.isArray(vue)) continue;
    const dico = data.dico[k] as unknown as Record<string, unknown>[];
    const index = parId(dico as { id: string }[]) as Map<string, Record<string, unknown>>;
    const nouvelles: Record<string, unknown>[] = [];
    for (const item of vue as unknown as Record<string, unknown>[]) {
      if (!estObjet(item)) continue;
      if (typeof item.id !== 'string' || item.id === '') item.id = newId(PREFIXE[k]);
      const id = item.id as string;
      let d = index.get(id);
      if (!d) {
        d = { id };
        dico.push(d);
        index.set(id, d);
      }
      for (const f of CHAMPS_DICO[k]) d[f] = texte(item[f]);
      nouvelles.push(copieEntree(k, item, id));
    }
    (R as unknown as Record<Kind, unknown[]>)[k] = nouvelles;
  }
  return data;
}

/** The entry proposed when a dictionary item enters the referential of `dpId`. */
export function assocFor(data: Donnees, dpId: string, k: Kind, id: string): Record<string, unknown> {
  let source: Record<string, unknown> | undefined;
  for (const autre of Object.keys(data.refs)) {
    if (autre === dpId) continue;
    const trouve = objets(propre(data.refs, autre)?.[k]).find((e) => e.id === id);
    if (trouve) {
      source = copieProfonde(trouve);
      break;
    }
  }
  const e: Record<string, unknown> = source ?? { id };
  const R = refOf(data, dpId);
  switch (k) {
    case 'ues':
      if (!Array.isArray(e.sems)) e.sems = SEMS.slice();
      delete e.ects;
      break;
    case 'ecs': {
      const retenues = new Set(objets(R.ues).map((u) => u.id));
      if (!retenues.has(e.ueId as string)) e.ueId = texte(objets(R.ues)[0]?.id);
      if (!Array.isArray(e.sems)) e.sems = [];
      if (e.ects === undefined) e.ects = '';
      if (!estObjet(e.codes)) e.codes = dict<string>();
      break;
    }
    case 'competences': {
      const retenus = new Set(objets(R.ecs).map((c) => c.id));
      e.ecs = lireLiens(e.ecs).filter((l) => retenus.has(l.id));
      if (e.bloc === undefined) e.bloc = '';
      break;
    }
    case 'blocs':
      return { id };
  }
  return e;
}

/** Removes an element from one referential, with the links that depended on it. */
export function refRemove(R: Referentiel, k: Kind, id: string): void {
  (R as unknown as Record<Kind, { id: string }[]>)[k] = (R[k] as { id: string }[]).filter((e) => e.id !== id);
  if (k === 'ues') for (const c of R.ecs as EntreeEc[]) if (c.ueId === id) c.ueId = '';
  if (k === 'ecs') for (const c of R.competences as EntreeComp[]) if (Array.isArray(c.ecs)) c.ecs = c.ecs.filter((l) => l.id !== id);
}

