import { anneeOf, ecCodesList, ecNum, SEMS, trierParNum } from './codes';
import type { FiltreElement } from './exploration';
import type { Diplome, Donnees, VueComp, VueEc, VueUe } from './types';

// The five linked columns around a pivot, from the competency to the diploma.

export const CH_KINDS = ['comp', 'sem', 'ec', 'ue', 'dip'] as const;
export type ChKind = (typeof CH_KINDS)[number];
export const CH_LBL: Record<ChKind, string> = {
  comp: 'Compétence', sem: 'Semestre', ec: 'Enseignement constitutif', ue: "Unité d'enseignement", dip: 'Diplôme',
};

export interface ItemSem { id: string; annee: number; num: string }
export interface Elements { comp: VueComp; sem: ItemSem; ec: VueEc; ue: VueUe; dip: Diplome }
type Un = Elements[ChKind];
export interface Pivot { kind: ChKind; id: string }

export interface Chaine {
  pivot: Pivot | null;
  /** What each column offers (the pivot's selector) and what it shows. */
  listes: { [K in ChKind]: Elements[K][] };
  colonnes: { [K in ChKind]: Elements[K][] };
  /** Drawn links between neighbouring columns, as [left id, right id], per left column. */
  liens: Record<Exclude<ChKind, 'dip'>, [string, string][]>;
}

type Vue = Pick<Donnees, 'ues' | 'ecs' | 'competences' | 'diplomes' | 'activeDiplome'>;

const semsDuLien = (l: { sems: string[] }, ec: VueEc | undefined) => (l.sems.length ? l.sems : ec?.sems ?? []);

export function chaine(vue: Vue, filtre: FiltreElement | null, voulu: Pivot | null): Chaine {
  const ues = vue.ues ?? [];
  const ecs = vue.ecs ?? [];
  const ecDe = new Map(ecs.map((e) => [e.id, e]));
  // A competency's semesters and courses, indexed when first asked: the chain is laid out again on
  // every pivot change, and around one competency only its own links are read.
  const semsDe = new Map<string, Set<string>>();
  const ecsDe = new Map<string, Set<string>>();
  const semsDeComp = (k: VueComp) => {
    let x = semsDe.get(k.id);
    if (!x) semsDe.set(k.id, (x = new Set(k.ecs.flatMap((l) => semsDuLien(l, ecDe.get(l.id))))));
    return x;
  };
  const ecsDeComp = (k: VueComp) => {
    let x = ecsDe.get(k.id);
    if (!x) ecsDe.set(k.id, (x = new Set(k.ecs.map((l) => l.id))));
    return x;
  };
  const rel = {
    comp: (k: VueComp, s: ItemSem) => semsDeComp(k).has(s.id),
    sem: (s: ItemSem, e: VueEc) => e.sems.includes(s.id),
    ec: (e: VueEc, u: VueUe) => e.ueId === u.id,
    ue: () => true,
  };

  // Allowed sets under the element filter.
  let C = vue.competences ?? [];
  let E = ecs;
  let U = ues;
  const lie = (k: VueComp, e: VueEc) => ecsDeComp(k).has(e.id);
  if (filtre?.kind === 'ue') {
    U = ues.filter((u) => u.nom === filtre.value);
    E = ecs.filter((e) => U.some((u) => u.id === e.ueId));
    C = C.filter((k) => E.some((e) => lie(k, e)));
  } else if (filtre?.kind === 'ec') {
    E = ecs.filter((e) => e.id === filtre.value);
    U = ues.filter((u) => E.some((e) => e.ueId === u.id));
    C = C.filter((k) => k.ecs.some((l) => l.id === filtre.value));
  } else if (filtre?.kind === 'comp' || filtre?.kind === 'bloc') {
    C = C.filter((k) => (filtre.kind === 'comp' ? k.code === filtre.value : k.bloc === filtre.value));
    E = ecs.filter((e) => C.some((k) => lie(k, e)));
    U = ues.filter((u) => E.some((e) => e.ueId === u.id));
  }
  const semsVues = SEMS.filter((s) => ecs.some((e) => e.sems.includes(s))).map((s): ItemSem => ({ id: s, annee: anneeOf(s), num: s.slice(1) }));
  const semsPermis = filtre
    ? semsVues.filter((s) => E.some((e) => e.sems.includes(s.id)) && C.some((k) => rel.comp(k, s)))
    : semsVues;
  const rangUe = (e: VueEc) => { const i = ues.findIndex((u) => u.id === e.ueId); return i < 0 ? ues.length : i; };
  const listes = {
    comp: parBlocCode(C),
    sem: semsPermis,
    ec: trierParNum(E, (e) => ecCodesList(e)[0] ?? '').map((e, i) => ({ e, i })).sort((a, b) => rangUe(a.e) - rangUe(b.e) || a.i - b.i).map((x) => x.e),
    ue: U,
    dip: vue.diplomes,
  };

  // The pivot: the wanted column when it lists something, else the competencies; its element when still listed.
  const kind: ChKind = voulu && listes[voulu.kind].length ? voulu.kind : 'comp';
  const liste = listes[kind] as Un[];
  const el = kind === 'dip'
    ? vue.diplomes.find((d) => d.id === vue.activeDiplome)
    : liste.find((x) => x.id === voulu?.id && voulu.kind === kind) ?? liste[0];
  const vides = { comp: [], sem: [], ec: [], ue: [], dip: [] };
  const aucunLien = { comp: [], sem: [], ec: [], ue: [] };
  if (!el) return { pivot: null, listes, colonnes: vides, liens: aucunLien };

  // Outwards from the pivot, each column keeps what relates to the column nearer the pivot.
  const p = CH_KINDS.indexOf(kind);
  const cols: Un[][] = CH_KINDS.map(() => []);
  cols[p] = [el];
  const relie = (i: number, g: Un, d: Un) => (i === 3 ? true : (rel[CH_KINDS[i] as 'comp' | 'sem' | 'ec'] as (a: Un, b: Un) => boolean)(g, d));
  const actif = vue.diplomes.filter((d) => d.id === vue.activeDiplome);
  for (let i = p + 1; i < 5; i++) cols[i] = i === 4 ? actif : (listes[CH_KINDS[i]!] as Un[]).filter((x) => cols[i - 1]!.some((g) => relie(i - 1, g, x)));
  for (let i = p - 1; i >= 0; i--) cols[i] = (listes[CH_KINDS[i]!] as Un[]).filter((x) => cols[i + 1]!.some((d) => relie(i, x, d)));

  // Only real (competency, semester, course) triplets are kept among the first three columns.
  const ids = cols.map((c) => new Set(c.map((x) => x.id)));
  const gardes: [VueComp, string, VueEc][] = [];
  for (const k of cols[0] as VueComp[])
    for (const l of k.ecs) {
      const ec = ecDe.get(l.id);
      if (ec && ids[2]!.has(ec.id)) for (const s of semsDuLien(l, ec)) if (ids[1]!.has(s) && ec.sems.includes(s)) gardes.push([k, s, ec]);
    }
  if (gardes.length) {
    const membres = [new Set(gardes.map((t) => t[0].id)), new Set(gardes.map((t) => t[1])), new Set(gardes.map((t) => t[2].id))];
    for (let i = 0; i < 3; i++) if (i !== p) cols[i] = cols[i]!.filter((x) => membres[i]!.has(x.id));
    if (p < 3) cols[3] = cols[3]!.filter((u) => (cols[2] as VueEc[]).some((e) => e.ueId === u.id));
  }
  const colonnes = { comp: cols[0] as VueComp[], sem: cols[1] as ItemSem[], ec: cols[2] as VueEc[], ue: cols[3] as VueUe[], dip: cols[4] as Diplome[] };
  if (kind !== 'comp') {
    const pos = (k: VueComp) => {
      const r = colonnes.sem.map((s, i) => (rel.comp(k, s) ? i : -1)).filter((i) => i >= 0);
      return r.length ? r.reduce((a, b) => a + b, 0) / r.length : 999;
    };
    colonnes.comp = parBlocCode(colonnes.comp).map((k, i) => ({ k, i, m: pos(k) })).sort((a, b) => a.m - b.m || a.i - b.i).map((x) => x.k);
  }
  const paires = <G extends Un, D extends Un>(g: G[], d: D[], ok: (a: G, b: D) => boolean): [string, string][] =>
    g.flatMap((a) => d.filter((b) => ok(a, b)).map((b): [string, string] => [a.id, b.id]));
  const compSem = new Set(gardes.map(([k, s]) => k.id + '\n' + s));
  const semEc = new Set(gardes.map(([, s, e]) => s + '\n' + e.id));
  return {
    pivot: { kind, id: el.id },
    listes,
    colonnes,
    liens: {
      comp: paires(colonnes.comp, colonnes.sem, (k, s) => rel.comp(k, s) && (!gardes.length || compSem.has(k.id + '\n' + s.id))),
      sem: paires(colonnes.sem, colonnes.ec, (s, e) => rel.sem(s, e) && (!gardes.length || semEc.has(s.id + '\n' + e.id))),
      ec: paires(colonnes.ec, colonnes.ue, rel.ec),
      ue: paires(colonnes.ue, colonnes.dip, () => true),
    },
  };
}

function parBlocCode(liste: readonly VueComp[]): VueComp[] {
  return liste.map((k, i) => ({ k, i, b: Number(k.bloc) || 0, n: ecNum(k.code) }))
    .sort((a, b) => a.b - b.b || a.n - b.n || a.i - b.i)
    .map((x) => x.k);
}

/** Greedy lines of at most `n` characters, the last one cut with "…" when the text runs over. */
export function lignes(texte: string, n: number, max: number): string[] {
  const out: string[] = [];
  for (const brut of texte.split(/\s+/).filter(Boolean)) {
    const mot = brut.length > n ? brut.slice(0, n - 1) + '…' : brut;
    const d = out.at(-1);
    if (d !== undefined && d.length + 1 + mot.length <= n) out[out.length - 1] = d + ' ' + mot;
    else out.push(mot);
  }
  if (out.length > max) {
    const g = out.slice(0, max);
    g[max - 1] = g[max - 1]!.slice(0, n - 1) + '…';
    return g;
  }
  return out;
}

export const sousLigne = (t: string) => (t.length > 32 ? t.slice(0, 31) + '…' : t);

export function hauteurNoeud(n: { code?: string; label: string[]; sous?: string }): number {
  return Math.max(34, (n.code ? 13 : 0) + 12.5 * n.label.length + (n.sous ? 13 : 0) + 14);
}

export const CH_GEO = { largeur: 172, largeurPivot: 238, entre: 30, bord: 10, haut: 44, ecart: 11 };

export interface Boite { id: string; x: number; y: number; l: number; h: number }

/**
 * Places the columns: the tallest non-pivot column stacked from the top, then each other column
 * outwards, every node aiming at the mean centre of its related nodes, never closer than the gap.
 */
export function placer(hauteurs: number[][], ids: string[][], pivot: number, liens: [string, string][][]): { boites: Boite[][]; xs: number[]; hauteur: number; largeur: number } {
  const G = CH_GEO;
  const xs: number[] = [];
  let x = G.bord;
  for (let i = 0; i < 5; i++) { xs.push(x); x += (i === pivot ? G.largeurPivot : G.largeur) + G.entre; }
  const total = (i: number) => hauteurs[i]!.reduce((a, b) => a + b, 0) + G.ecart * Math.max(0, hauteurs[i]!.length - 1);
  let base = -1;
  for (let i = 0; i < 5; i++) if (i !== pivot && (base < 0 || total(i) > total(base))) base = i;
  const boites: Boite[][] = Array.from({ length: 5 }, () => []);
  const empiler = (i: number, voulu: (k: number) => number | null) => {
    let bas = -Infinity;
    boites[i] = ids[i]!.map((id, k) => {
      const h = hauteurs[i]![k]!;
      const c = voulu(k);
      let y = c === null ? (bas === -Infinity ? G.haut : bas + G.ecart) : c - h / 2;
      if (bas !== -Infinity) y = Math.max(y, bas + G.ecart);
      bas = y + h;
      return { id, x: xs[i]!, y, l: i === pivot ? G.largeurPivot : G.largeur, h };
    });
  };
  empiler(base, () => null);
  const viser = (i: number, voisin: number) => (k: number) => {
    const id = ids[i]![k]!;
    const paires = liens[Math.min(i, voisin)] ?? [];
    const autres = paires.filter((p) => (voisin > i ? p[0] === id : p[1] === id)).map((p) => (voisin > i ? p[1] : p[0]));
    const centres = boites[voisin]!.filter((b) => autres.includes(b.id)).map((b) => b.y + b.h / 2);
    return centres.length ? centres.reduce((a, b) => a + b, 0) / centres.length : null;
  };
  for (let i = base + 1; i < 5; i++) empiler(i, viser(i, i - 1));
  for (let i = base - 1; i >= 0; i--) empiler(i, viser(i, i + 1));
  const toutes = boites.flat();
  const haut = Math.min(...toutes.map((b) => b.y));
  for (const b of toutes) b.y += G.haut - haut;
  return { boites, xs, hauteur: Math.max(...toutes.map((b) => b.y + b.h)) + 22, largeur: x - G.entre + G.bord };
}

/**
 * Which items may stay where they are, given each wanted item's current place (-1 when absent):
 * the longest run already in increasing order. Moving only the others moves the fewest nodes.
 */
export function restentEnPlace(places: readonly number[]): boolean[] {
  // Patience sorting: fins[l] is the index of the smallest last place of a run of length l + 1.
  const fins: number[] = [];
  const avant = new Array<number>(places.length).fill(-1);
  places.forEach((v, k) => {
    if (v < 0) return;
    let bas = 0;
    let haut = fins.length;
    while (bas < haut) {
      const m = (bas + haut) >> 1;
      if (places[fins[m]!]! < v) bas = m + 1; else haut = m;
    }
    if (bas > 0) avant[k] = fins[bas - 1]!;
    fins[bas] = k;
  });
  const reste = new Array<boolean>(places.length).fill(false);
  for (let k = fins.length ? fins[fins.length - 1]! : -1; k >= 0; k = avant[k]!) reste[k] = true;
  return reste;
}
