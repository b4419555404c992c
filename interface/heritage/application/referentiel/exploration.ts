import { sansAccents } from '../../../src/commun/texte';
import { squash } from '../commun/texte';
import { anneeOf, COULEUR_NEUTRE, ecCodeAt, ecCodesList, ecNum, estSemestre, SEMS, trierParNum } from './codes';
import { blocName, ueOrd } from './requetes';
import type { Donnees, RefProjete, VueComp, VueEc, VueUe } from './types';

// What the explorer's tables and search show, computed from the working view and the projection.

export interface FiltreElement { kind: 'ue' | 'ec' | 'bloc' | 'comp'; value: string }
type CompRef = RefProjete['competences'][number];
type Vue = Pick<Donnees, 'ues' | 'ecs' | 'blocs' | 'competences'>;

const KINDS_FILTRE = ['ue', 'ec', 'bloc', 'comp'];

/** A filter of an unknown kind, or on a course that left the working view, reads as none. */
export function refFilter(f: FiltreElement | null | undefined, vue: Vue): FiltreElement | null {
  if (!f || !KINDS_FILTRE.includes(f.kind) || typeof f.value !== 'string') return null;
  if (f.kind === 'ec' && !(vue.ecs ?? []).some((e) => e.id === f.value)) return null;
  return f;
}

export function filtUes(vue: Vue, f: FiltreElement | null): VueUe[] {
  const ues = vue.ues ?? [];
  if (f?.kind === 'ue') return ues.filter((u) => u.nom === f.value);
  if (f?.kind === 'ec') {
    const ec = (vue.ecs ?? []).find((e) => e.id === f.value);
    return ues.filter((u) => u.id === ec?.ueId);
  }
  return ues;
}

export function filtEcs(vue: Vue, f: FiltreElement | null): VueEc[] {
  const ecs = vue.ecs ?? [];
  return f?.kind === 'ec' ? ecs.filter((e) => e.id === f.value) : ecs;
}

export function filtComps(vue: Vue, f: FiltreElement | null): VueComp[] {
  const comps = vue.competences ?? [];
  if (f?.kind === 'bloc') return comps.filter((k) => k.bloc === f.value);
  if (f?.kind === 'comp') return comps.filter((k) => k.code === f.value);
  return comps;
}

export interface GroupeEc { ue: VueUe | null; nom: string; couleur: string; ecs: VueEc[] }

/** Units in view order with their courses by ordering number; "Sans UE" last, except under a unit filter. */
export function groupesEc(vue: Vue, f: FiltreElement | null): GroupeEc[] {
  const ecs = filtEcs(vue, f);
  const ues = vue.ues ?? [];
  const groupes: GroupeEc[] = filtUes(vue, f).map((ue) => ({
    ue, nom: ue.nom, couleur: ue.couleur, ecs: trierParNum(ecs.filter((e) => e.ueId === ue.id), (e) => codePremier(e)),
  }));
  if (f?.kind !== 'ue') {
    const orphelins = ecs.filter((e) => !ues.some((u) => u.id === e.ueId));
    groupes.push({ ue: null, nom: 'Sans UE', couleur: COULEUR_NEUTRE, ecs: trierParNum(orphelins, (e) => codePremier(e)) });
  }
  return groupes.filter((g) => g.ecs.length > 0);
}

const codePremier = (e: VueEc) => ecCodesList(e)[0] ?? '';

export type CelluleEc = { sems: string[]; code: string } | { sems: [string]; code: null };

/** Six cells merged into runs of consecutive running semesters sharing a code; `code: null` where it does not run. */
export function cellulesEc(ec: Pick<VueEc, 'sems' | 'codes'>): CelluleEc[] {
  const cellules: CelluleEc[] = [];
  let courante: { sems: string[]; code: string } | null = null;
  for (const s of SEMS) {
    if (!ec.sems.includes(s)) {
      courante = null;
      cellules.push({ sems: [s], code: null });
      continue;
    }
    const code = ecCodeAt(ec, s);
    if (courante && courante.code === code) courante.sems.push(s);
    else {
      courante = { sems: [s], code };
      cellules.push(courante);
    }
  }
  return cellules;
}

export const sansPrefixeEc = (code: string) => code.replace(/^\s*EC\s*/i, '');

export const compsLiees = (vue: Vue, ecIds: readonly string[]): VueComp[] =>
  (vue.competences ?? []).filter((k) => k.ecs.some((l) => ecIds.includes(l.id)));

/** Competencies of the projection under the element filter, by block number then code. */
export function compsFiltrees(REF: RefProjete, f: FiltreElement | null): CompRef[] {
  const garde = REF.competences.filter((k) => {
    switch (f?.kind) {
      case 'bloc': return k.bloc === f.value;
      case 'comp': return k.code === f.value;
      case 'ec': return k.ecs.some((e) => e.id === f.value);
      case 'ue': return k.ecs.some((e) => e.ue === f.value);
      default: return true;
    }
  });
  return parBlocPuisCode(garde);
}

function parBlocPuisCode<T extends { bloc: string; code: string }>(liste: readonly T[]): T[] {
  return trierParNum(trierParNum(liste, (k) => k.code), (k) => blocNum(k.bloc));
}
const blocNum = (b: string) => (/\d/.test(b) ? b : '');

export interface Recherche { q: string; annee: '*' | number; sems: readonly string[] }

export interface Paire {
  comp: CompRef; ec: string; id: string; nom: string; couleur: string; ue: string; sem: string; dn: string; annee: number;
}

/** Whether a text holds the query, as written or in compact form (compact only beyond one character). */
export function correspondance(q: string): (texte: string) => boolean {
  const Q = sansAccents(q.trim());
  const QS = squash(Q);
  return (texte) => sansAccents(texte).includes(Q) || (QS.length > 1 && squash(texte).includes(QS));
}

export function refPairs(REF: RefProjete, f: FiltreElement | null, r: Recherche): Paire[] {
  const correspond = correspondance(r.q);
  const vide = r.q.trim() === '';
  const paires: Paire[] = [];
  for (const comp of REF.competences) {
    if (f?.kind === 'bloc' && comp.bloc !== f.value) continue;
    if (f?.kind === 'comp' && comp.code !== f.value) continue;
    const seule = vide || correspond([comp.code, comp.libelle, blocName(REF, comp.bloc)].join(' '));
    const entreeCorrespond = (e: CompRef['ecs'][number]) => correspond([e.ec, e.nom, e.ue].join(' '));
    if (!seule && !comp.ecs.some(entreeCorrespond)) continue;
    for (const e of comp.ecs) {
      if (f?.kind === 'ue' && e.ue !== f.value) continue;
      if (f?.kind === 'ec' && e.id !== f.value) continue;
      if (!seule && !entreeCorrespond(e)) continue;
      if (r.sems.length && !r.sems.includes(e.sem)) continue;
      const annee = anneeOf(e.sem);
      if (r.annee !== '*' && annee !== r.annee) continue;
      paires.push({ comp, ec: e.ec, id: e.id, nom: e.nom, couleur: e.couleur, ue: e.ue, sem: e.sem, dn: e.dn, annee });
    }
  }
  return paires;
}

export const GROUPS = [
  { cle: 'bloc', label: 'Par bloc de compétences' },
  { cle: 'ue', label: "Par unité d'enseignement" },
  { cle: 'ec', label: 'Par enseignement constitutif' },
  { cle: 'annee', label: 'Par année' },
  { cle: 'semestre', label: 'Par semestre' },
  { cle: 'liste', label: 'Liste à plat' },
] as const;
export type Groupement = (typeof GROUPS)[number]['cle'];

export interface LigneTrouvee { comp: CompRef; sems: string[]; ecs: { code: string; nom: string; couleur: string }[] }
export interface GroupeTrouve { cle: string; label: string; sous: string; couleur: string | null; lignes: LigneTrouvee[] }

/** How the groups are worded: the year identifier and level label, and whether year levels are shown. */
export interface ContexteGroupes { niveaux: boolean; anneeCode: (a: number) => string; niveauLabel: (a: number) => string; diplome: string }

export function groupPairs(REF: RefProjete, paires: readonly Paire[], groupement: string, ctx: ContexteGroupes): GroupeTrouve[] {
  const g: Groupement = GROUPS.some((x) => x.cle === groupement) ? (groupement as Groupement) : 'bloc';
  const groupes = new Map<string, GroupeTrouve & { ordre: number; rang: number; parComp: Map<CompRef, LigneTrouvee> }>();
  for (const p of paires) {
    const d = decrire(REF, p, g, ctx);
    let groupe = groupes.get(d.cle);
    if (!groupe) {
      groupe = { ...d, lignes: [], rang: groupes.size, parComp: new Map() };
      groupes.set(d.cle, groupe);
    }
    let ligne = groupe.parComp.get(p.comp);
    if (!ligne) {
      ligne = { comp: p.comp, sems: [], ecs: [] };
      groupe.parComp.set(p.comp, ligne);
    }
    if (!ligne.sems.includes(p.sem)) ligne.sems.push(p.sem);
    if (!ligne.ecs.some((e) => e.code === p.ec)) ligne.ecs.push({ code: p.ec, nom: p.nom, couleur: p.couleur });
  }
  return [...groupes.values()]
    .sort((a, b) => a.ordre - b.ordre || a.rang - b.rang)
    .map(({ cle, label, sous, couleur, parComp }) => ({
      cle, label, sous, couleur,
      lignes: parBlocPuisCode([...parComp.values()].map((l) => ({ ...l, bloc: l.comp.bloc, code: l.comp.code })))
        .map(({ comp, sems, ecs }) => ({ comp, sems: SEMS.filter((s) => sems.includes(s)), ecs: trierParNum(ecs, (e) => e.code) })),
    }));
}

function decrire(REF: RefProjete, p: Paire, g: Groupement, ctx: ContexteGroupes) {
  const semsAnnee = (a: number) => SEMS.slice((a - 1) * 2, a * 2).join(' et ');
  switch (g) {
    case 'bloc': return { cle: p.comp.bloc, label: 'Bloc ' + p.comp.bloc, sous: blocName(REF, p.comp.bloc), ordre: Number(p.comp.bloc) || 0, couleur: null };
    case 'ue': return { cle: p.ue, label: p.ue, sous: "Unité d'enseignement", ordre: ueOrd(REF, p.ue), couleur: ueCouleur(REF, p.ue) };
    case 'ec': return { cle: p.ec, label: p.ec, sous: p.nom + ' · ' + p.ue, ordre: ecNum(p.ec), couleur: p.couleur };
    case 'annee': return {
      cle: String(p.annee), label: 'Année ' + p.annee, ordre: p.annee, couleur: null,
      sous: ctx.niveaux ? ctx.anneeCode(p.annee) + ' · ' + ctx.niveauLabel(p.annee) : 'Semestres ' + semsAnnee(p.annee),
    };
    case 'semestre': return {
      cle: p.sem, label: p.sem, ordre: estSemestre(p.sem) ? SEMS.indexOf(p.sem as (typeof SEMS)[number]) : 99, couleur: null,
      sous: 'Année ' + p.annee + (ctx.niveaux ? ' · ' + ctx.anneeCode(p.annee) : ''),
    };
    case 'liste': return { cle: '*', label: 'Toutes les compétences', sous: ctx.diplome, ordre: 0, couleur: null };
  }
}

const ueCouleur = (REF: RefProjete, nom: string) => REF.ues.find((u) => u.nom === nom)?.couleur ?? COULEUR_NEUTRE;

/** The text cut around the first occurrence of the query in its search form, for highlighting. */
export function surligner(texte: string, q: string): { avant: string; trouve: string; apres: string } | null {
  const Q = sansAccents(q.trim());
  if (!Q) return null;
  // Each character's search form, to map a match back onto the original text.
  const debuts: number[] = [];
  let forme = '';
  let i = 0;
  for (const c of texte) {
    const n = sansAccents(c);
    for (let k = 0; k < n.length; k++) debuts.push(i);
    forme += n;
    i += c.length;
  }
  debuts.push(texte.length);
  const at = forme.indexOf(Q);
  if (at < 0) return null;
  const de = debuts[at]!;
  let a = debuts[at + Q.length]!;
  if (a <= de) a = de + 1;
  return { avant: texte.slice(0, de), trouve: texte.slice(de, a), apres: texte.slice(a) };
}
