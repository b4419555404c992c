import { objets } from '../commun/objets';
import { sansAccents } from '../../../src/commun/texte';
import { newId } from '../etat/identifiants';
import { COULEUR_NEUTRE, KINDS, PREFIXE, SEMS, ecCodesList, trierParNum } from './codes';
import { absorb, assocFor, materialize, refOf, refRemove } from './modele';
import type { Donnees, Kind, VueBloc, VueComp, VueEc, VueUe } from './types';

// Edits of the dictionary and of the active diploma-mention's referential, and the models the
// editor paints. An edit of the stored records first writes the view back and then rebuilds it, so
// that the view never holds stale entries; the screens commit after each call.

type ItemDico = Donnees['dico'][Kind][number];

const COULEUR_HEX = /^#[0-9a-fA-F]{6}$/;

/** Only #RRGGBB colours are kept; anything else leaves the stored colour as it was. */
export function couleurValide(v: unknown): v is string {
  return typeof v === 'string' && COULEUR_HEX.test(v);
}

/** The text a dictionary item is found by: its code, number, name and label. */
function texteDe(item: ItemDico): string {
  const i = item as unknown as Record<string, unknown>;
  return ['code', 'num', 'nom', 'libelle'].map((f) => (typeof i[f] === 'string' ? i[f] : '')).join(' ');
}

export function filtrerDico<T extends ItemDico>(items: readonly T[], filtre: string): T[] {
  const q = sansAccents(filtre.trim());
  return q ? items.filter((it) => sansAccents(texteDe(it)).includes(q)) : items.slice();
}

/** A new dictionary item of that kind, retained by no referential. */
export function nouvelElementDico(data: Donnees, k: Kind): ItemDico {
  absorb(data);
  const id = newId(PREFIXE[k]);
  let item: ItemDico;
  switch (k) {
    case 'ues': item = { id, nom: 'Nouvelle UE', code: '', couleur: COULEUR_NEUTRE }; break;
    case 'ecs': item = { id, nom: '', couleur: COULEUR_NEUTRE }; break;
    case 'blocs': item = { id, num: String(data.dico.blocs.length + 1), nom: '' }; break;
    case 'competences': item = { id, code: 'C', libelle: '' }; break;
  }
  (data.dico[k] as ItemDico[]).push(item);
  materialize(data);
  return item;
}

/** Erases an item from the dictionary and from every referential. */
export function effacerDuDico(data: Donnees, k: Kind, id: string): void {
  absorb(data);
  (data.dico as unknown as Record<Kind, ItemDico[]>)[k] = (data.dico[k] as ItemDico[]).filter((x) => x.id !== id);
  for (const d of Object.keys(data.refs)) refRemove(refOf(data, d), k, id);
  materialize(data);
}

/** The dictionary items of a kind that the active referential does not hold. */
export function candidats<K extends Kind>(data: Donnees, k: K): Donnees['dico'][K] {
  const tenus = new Set(objets(refOf(data, data.activeDiplome)[k]).map((e) => e.id));
  return (data.dico[k] as ItemDico[]).filter((x) => !tenus.has(x.id)) as Donnees['dico'][K];
}

/** Appends a dictionary item to the active referential with its proposed entry; false when it is there already. */
export function ajouterAuReferentiel(data: Donnees, k: Kind, id: string, bloc?: string): boolean {
  absorb(data);
  const R = refOf(data, data.activeDiplome);
  if (!(data.dico[k] as ItemDico[]).some((x) => x.id === id)) return false;
  if (objets(R[k]).some((e) => e.id === id)) return false;
  const entree = assocFor(data, data.activeDiplome, k, id);
  if (k === 'competences' && bloc !== undefined) entree.bloc = bloc;
  (R[k] as unknown[]).push(entree);
  materialize(data);
  return true;
}

/** A new element of the working view, without id: writing the view back creates it in the dictionary. */
export function nouvelElementVue(data: Donnees, k: 'ues' | 'ecs'): void {
  if (k === 'ues') {
    (data.ues ??= []).push({ id: '', nom: 'Nouvelle UE', code: '', couleur: COULEUR_NEUTRE, sems: SEMS.slice(), diplomeId: data.activeDiplome });
  } else {
    (data.ecs ??= []).push({ id: '', nom: 'Nouvel enseignement', couleur: COULEUR_NEUTRE, ueId: data.ues?.[0]?.id ?? '', sems: [], ects: '', codes: {} });
  }
}

/** Takes an element out of the active referential only. */
export function retirerDuReferentiel(data: Donnees, k: Kind, id: string): void {
  absorb(data);
  refRemove(refOf(data, data.activeDiplome), k, id);
  materialize(data);
}

function basculer(sems: readonly string[], sem: string): string[] {
  const presents = new Set(sems);
  if (presents.has(sem)) presents.delete(sem);
  else presents.add(sem);
  return SEMS.filter((s) => presents.has(s));
}

export function basculerSemestreUe(ue: VueUe, sem: string): void {
  ue.sems = basculer(ue.sems, sem);
}

/** Semesters a course may take: those of its unit; all when it has no unit in the view. */
export function semestresPermis(data: Donnees, ec: VueEc): readonly string[] {
  const ue = (data.ues ?? []).find((u) => u.id === ec.ueId);
  return ue ? ue.sems : SEMS;
}

/** False for a semester outside the course's unit: nothing changes. */
export function basculerSemestreEc(data: Donnees, ec: VueEc, sem: string): boolean {
  if (!semestresPermis(data, ec).includes(sem)) return false;
  ec.sems = basculer(ec.sems, sem);
  return true;
}

/** The code of a course for a year: trimmed; an empty one removes the year's code. */
export function fixerCode(ec: VueEc, annee: string, valeur: string): void {
  const v = valeur.trim();
  if (v) ec.codes[annee] = v;
  else delete ec.codes[annee];
}

/** Opens or closes one semester of a competency's link to a course; returns whether it is now open. */
export function basculerCellule(comp: VueComp, ecId: string, sem: string): boolean {
  let lien = comp.ecs.find((l) => l.id === ecId);
  if (!lien) {
    lien = { id: ecId, sems: [] };
    comp.ecs.push(lien);
  }
  lien.sems = basculer(lien.sems, sem);
  const ouvert = lien.sems.includes(sem);
  if (!lien.sems.length) comp.ecs = comp.ecs.filter((l) => l !== lien);
  comp.ecIds = comp.ecs.map((l) => l.id);
  return ouvert;
}

export const estPlanifiee = (comp: Pick<VueComp, 'ecs'>): boolean => comp.ecs.some((l) => l.sems.length > 0);

// Planning table: courses in columns grouped by unit, competencies in rows grouped by block.

export interface Colonne { ec: VueEc; sem: string | null; derniereDeEc: boolean; derniereDeUe: boolean }
export interface GroupeColonnes { nom: string; couleur: string; ecs: { ec: VueEc; colonnes: Colonne[] }[] }

export function colonnesPlanification(data: Donnees, filtreSem: string): GroupeColonnes[] {
  const ues = data.ues ?? [];
  const ecs = data.ecs ?? [];
  const idsUe = new Set(ues.map((u) => u.id));
  const groupes: { nom: string; couleur: string; ecs: VueEc[] }[] = ues.map((u) => ({
    nom: u.nom, couleur: u.couleur, ecs: ecs.filter((c) => c.ueId === u.id),
  }));
  groupes.push({ nom: 'Sans unité', couleur: COULEUR_NEUTRE, ecs: ecs.filter((c) => !idsUe.has(c.ueId)) });
  const resultat: GroupeColonnes[] = [];
  for (const g of groupes) {
    const retenus = trierParNum(g.ecs, (c) => ecCodesList(c)[0] ?? '').filter((c) => !filtreSem || c.sems.includes(filtreSem));
    if (!retenus.length) continue;
    const cours = retenus.map((ec) => {
      const sems: (string | null)[] = filtreSem ? [filtreSem] : ec.sems.length ? ec.sems : [null];
      return { ec, colonnes: sems.map((sem, i) => ({ ec, sem, derniereDeEc: i === sems.length - 1, derniereDeUe: false })) };
    });
    cours.at(-1)!.colonnes.at(-1)!.derniereDeUe = true;
    resultat.push({ nom: g.nom, couleur: g.couleur, ecs: cours });
  }
  return resultat;
}

export interface Bande { bloc: VueBloc | null; competences: VueComp[] }

const numero = (num: string): number => {
  const n = Number(num);
  return Number.isNaN(n) ? 0 : n;
};

/** The view's blocks by number, each with its competencies by code; then those without a block of the view. */
export function bandesPlanification(data: Donnees): Bande[] {
  const blocs = (data.blocs ?? []).slice().sort((a, b) => numero(a.num) - numero(b.num));
  const comps = data.competences ?? [];
  const parCode = (liste: VueComp[]) => trierParNum(liste, (k) => k.code);
  const bandes: Bande[] = blocs.map((b) => ({ bloc: b, competences: parCode(comps.filter((k) => k.bloc === b.num)) }));
  const nums = new Set(blocs.map((b) => b.num));
  const orphelines = comps.filter((k) => !nums.has(k.bloc));
  if (orphelines.length || !blocs.length) bandes.push({ bloc: null, competences: parCode(orphelines) });
  return bandes;
}

/** The courses linked to the competency with at least one ticked visible cell. */
export function nbEcLies(comp: VueComp, groupes: readonly GroupeColonnes[]): number {
  const visibles = new Map<string, Set<string>>();
  for (const g of groupes) for (const { ec, colonnes } of g.ecs) visibles.set(ec.id, new Set(colonnes.map((c) => c.sem ?? '')));
  return comp.ecs.filter((l) => l.sems.some((s) => visibles.get(l.id)?.has(s))).length;
}

/** The counts shown by the step summaries and the validation panel. */
export function comptesVue(data: Donnees): Record<Kind, number> & { planifiees: number; ecsSansUe: number } {
  const c = { ues: 0, ecs: 0, blocs: 0, competences: 0, planifiees: 0, ecsSansUe: 0 };
  for (const k of KINDS) c[k] = (data[k] ?? []).length;
  const idsUe = new Set((data.ues ?? []).map((u) => u.id));
  c.planifiees = (data.competences ?? []).filter(estPlanifiee).length;
  c.ecsSansUe = (data.ecs ?? []).filter((e) => !idsUe.has(e.ueId)).length;
  return c;
}

/** Competency candidates of an add row: by code number, labelled with their code and the start of their label. */
export function candidatsCompetences(data: Donnees): { id: string; libelle: string }[] {
  return trierParNum(candidats(data, 'competences'), (k) => k.code)
    .map((k) => ({ id: k.id, libelle: k.code + ' · ' + k.libelle.slice(0, 70) }));
}

export function candidatsBlocs(data: Donnees): { id: string; libelle: string }[] {
  return candidats(data, 'blocs')
    .slice()
    .sort((a, b) => numero(a.num) - numero(b.num))
    .map((b) => ({ id: b.id, libelle: 'Bloc ' + b.num + ' · ' + b.nom }));
}

/** The distinct diploma names, compared search-normalised, first form met shown. */
export function nomsDiplomes(data: Donnees): { cle: string; nom: string }[] {
  const vus = new Map<string, string>();
  for (const d of data.diplomes) {
    const cle = sansAccents(d.nom.trim());
    if (!vus.has(cle)) vus.set(cle, d.nom);
  }
  return [...vus].map(([cle, nom]) => ({ cle, nom }));
}

export function mentionsDuNom(data: Donnees, cle: string): Donnees['diplomes'] {
  return data.diplomes.filter((d) => sansAccents(d.nom.trim()) === cle);
}
