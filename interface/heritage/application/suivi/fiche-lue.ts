// What the follow-up, the list, the progression and the exports read of an assessment record:
// its lines, its students, its results and the levels of its scale. Records come from the store
// and are read leniently: a field of the wrong type reads as empty.
import { estObjet, objets, propre, tableau, texte, type Dict } from '../commun/objets';
import { promoParNom } from '../etablissement/cohortes';
import type { Ecole, Promo } from '../etablissement/types';

export interface Item { code: string; ecs?: string[]; op?: string; libelle?: string; livrables?: string[]; coef?: number }
export interface Groupe { id: string; libelle?: string; livrables?: string[]; coef?: number }
export interface Resultat {
  n?: Dict<unknown>; p?: Dict<unknown>; obs?: Dict<unknown>; appr?: string;
  rendu?: string; nr?: string; disp?: string; rest?: string;
}
export interface Suivi {
  saisie?: string; distrib?: string; butoir?: string; rendu?: string; evalDebut?: string;
  evalue?: string; mode?: string; restitue?: string; exporte?: string;
}
export interface Fiche {
  id: string; titre?: string; consignes?: string; livrables?: string[]; semestre?: string;
  classes?: string[]; classe?: string; promoId?: string; eleveIds?: string[]; eleveId?: string; eleves?: string;
  date?: string; distribPrev?: string; renduPrev?: string; profs?: string[]; prof?: string;
  ues?: string[]; ecCodes?: string[]; items?: Item[]; ops?: Groupe[]; preset?: string; niveaux?: string[];
  res?: Dict<Resultat>; suivi?: Suivi; restit?: Dict<string>; annulee?: string; refV?: string; demo?: boolean;
  [autre: string]: unknown;
}

export interface Ligne { cle: string; op: boolean; groupe?: Groupe; items: Item[] }
export interface EleveDeFiche { id: string; nom: string; promotion?: string }

export function itemsDe(f: Fiche): Item[] {
  return objets(f.items).filter((i) => typeof i.code === 'string') as unknown as Item[];
}

export function groupesDe(f: Fiche): Groupe[] {
  return objets(f.ops).filter((g) => typeof g.id === 'string') as unknown as Groupe[];
}

export const cleItem = (i: Item): string => (i.op ? 'op:' + i.op : 'one:' + i.code);

/** Groups with at least one item first, in their order; then the items without group. */
export function lignesOf(f: Fiche): Ligne[] {
  const items = itemsDe(f);
  const lignes: Ligne[] = [];
  for (const g of groupesDe(f)) {
    const membres = items.filter((i) => i.op === g.id);
    if (membres.length) lignes.push({ cle: 'op:' + g.id, op: true, groupe: g, items: membres });
  }
  for (const i of items) if (!i.op) lignes.push({ cle: 'one:' + i.code, op: false, items: [i] });
  return lignes;
}

/** The promotions named by the assessment, in its order; else the one of its legacy link. */
export function promotionsDeFiche(f: Fiche, ecole: Ecole): Promo[] {
  const trouvees: Promo[] = [];
  for (const nom of tableau(f.classes)) {
    const p = typeof nom === 'string' ? promoParNom(ecole, nom) : undefined;
    if (p && !trouvees.includes(p)) trouvees.push(p);
  }
  if (!trouvees.length && f.promoId) {
    const p = ecole.promos.find((x) => x.id === f.promoId);
    if (p) trouvees.push(p);
  }
  return trouvees;
}

/** The students assessed: those of its promotions (or of its free list), narrowed by its restriction. */
export function studentsOf(f: Fiche, ecole: Ecole): EleveDeFiche[] {
  const vus = new Set<string>();
  let liste: EleveDeFiche[] = [];
  for (const p of promotionsDeFiche(f, ecole)) {
    for (const s of objets(p.liste)) {
      const id = texte(s.id);
      if (!id || vus.has(id)) continue;
      vus.add(id);
      liste.push({ id, nom: texte(s.nom), promotion: p.nom });
    }
  }
  if (!liste.length) {
    liste = texte(f.eleves).split(/\r?\n/).map((l) => l.trim()).filter(Boolean).map((nom, i) => ({ id: 'libre' + i, nom }));
  }
  const restriction = Array.isArray(f.eleveIds) ? f.eleveIds : f.eleveId ? [f.eleveId] : [];
  if (restriction.length) {
    const gardes = liste.filter((s) => restriction.includes(s.id));
    if (gardes.length) return gardes;
  }
  return liste;
}

/** A student's result entry, read without creating it. */
export function resultatDe(f: Fiche, eleveId: string): Resultat | undefined {
  const r = estObjet(f.res) ? propre(f.res as Dict<unknown>, eleveId) : undefined;
  return estObjet(r) ? (r as Resultat) : undefined;
}

export function valeurNiveau(r: Resultat | undefined, cle: string): unknown {
  return estObjet(r?.n) ? propre(r.n as Dict<unknown>, cle) : undefined;
}

/** A line is filled when its level is present and not the empty string; level 0 is filled. */
export function rempli(r: Resultat | undefined, cle: string): boolean {
  const v = valeurNiveau(r, cle);
  return v !== undefined && v !== null && v !== '';
}

export function unNiveauRempli(r: Resultat | undefined): boolean {
  return estObjet(r?.n) && Object.keys(r.n as object).some((k) => rempli(r, k));
}

// Percent model: the position on the gauge (0 to 100) and the level it falls in.

export function pctBounds(n: number): number[] {
  if (n <= 1) return [0, 100];
  if (n === 2) return [0, 50, 100];
  const e = 60 / n;
  const m = (100 - 2 * e) / (n - 2);
  const t = [0];
  for (let i = 1; i < n; i++) t.push(e + (i - 1) * m);
  t.push(100);
  return t;
}

export function pctLvl(p: number, n: number): number {
  const t = pctBounds(n);
  for (let i = n - 1; i >= 1; i--) if (p >= t[i]! - 1e-9) return i;
  return 0;
}

/** The position shown for a stored result, or null when nothing is entered. */
export function pctOf(r: Resultat | undefined, cle: string, n: number): number | null {
  if (!rempli(r, cle)) return null;
  const v = Number(valeurNiveau(r, cle));
  if (!Number.isFinite(v)) return null;
  const p = estObjet(r?.p) ? Number(propre(r.p as Dict<unknown>, cle)) : NaN;
  if (Number.isFinite(p) && pctLvl(p, n) === v) return p;
  if (v <= 0) return 0;
  if (v >= n - 1) return 100;
  const t = pctBounds(n);
  return Math.round((t[v]! + t[v + 1]!) / 2);
}

export function pctTxt(p: number | null, niveaux: readonly string[]): string {
  if (p === null) return '';
  return niveaux[pctLvl(p, niveaux.length)] ?? '';
}

// Scales: the built-in levels and the default scale of the settings.

export const PRESETS: Record<string, readonly string[]> = {
  maitrise: ['Insuffisant', 'Fragile', 'Satisfaisant', 'Très bonne maîtrise'],
  acq: ['Non acquis', "En cours d'acquisition", 'Acquis', 'Maîtrisé'],
  dn: ['Initié — DN1', 'Guidé — DN2', 'Autonome — DN3'],
  note: ['Note / 20'],
  libre: ['À compléter'],
};

/** The levels of the default scale, with the custom levels when the settings hold some. */
export function niveauxParDefaut(ECH: Record<string, unknown>): string[] {
  const def = typeof ECH.def === 'string' && Object.hasOwn(PRESETS, ECH.def) ? ECH.def : 'maitrise';
  const libres = tableau(ECH.libre).filter((x): x is string => typeof x === 'string');
  if (def === 'libre' && libres.length) return libres;
  return [...PRESETS[def]!];
}

export function niveauxDe(f: Fiche, ECH: Record<string, unknown>): string[] {
  const n = tableau(f.niveaux).filter((x): x is string => typeof x === 'string');
  return n.length ? n : niveauxParDefaut(ECH);
}

export function titreOuSansTitre(f: Fiche): string {
  return texte(f.titre) || 'Sans titre';
}
