import { dict, estObjet, propre, type Dict } from '../commun/objets';
import type { Kind } from './types';

export const SEMS = ['S1', 'S2', 'S3', 'S4', 'S5', 'S6'] as const;
export const ANNEES = [1, 2, 3] as const;
export const KINDS: readonly Kind[] = ['ues', 'ecs', 'blocs', 'competences'];
export const KIND_LBL: Record<Kind, string> = {
  ues: "Unités d'enseignement",
  ecs: 'Enseignements constitutifs',
  blocs: 'Blocs',
  competences: 'Compétences',
};
export const DICO_F: Record<Kind, readonly string[]> = {
  ues: ['nom', 'code', 'couleur'],
  ecs: ['nom', 'couleur'],
  blocs: ['num', 'nom'],
  competences: ['code', 'libelle'],
};
export const REF_F: Record<Kind, readonly string[]> = {
  ues: ['sems'],
  ecs: ['ueId', 'sems', 'ects', 'codes'],
  blocs: [],
  competences: ['bloc', 'ecs'],
};
export const PREFIXE: Record<Kind, string> = { ues: 'u', ecs: 'e', blocs: 'b', competences: 'c' };
export const COULEUR_NEUTRE = '#9aa2ae';

export function estSemestre(s: unknown): s is string {
  return typeof s === 'string' && (SEMS as readonly string[]).includes(s);
}

/** S1, S2 → 1; S3, S4 → 2; S5, S6 → 3; anything else counts as year 1. */
export function anneeOf(sem: unknown): number {
  const i = (SEMS as readonly unknown[]).indexOf(sem);
  return i < 0 ? 1 : Math.floor(i / 2) + 1;
}

export function semsOfAnnee(a: number): string[] {
  return SEMS.slice((a - 1) * 2, (a - 1) * 2 + 2);
}

/** Semesters kept once each, in SEMS order; anything that is not a semester is dropped. */
export function trierSems(sems: unknown): string[] {
  const presents = new Set(Array.isArray(sems) ? sems : []);
  return SEMS.filter((s) => presents.has(s));
}

/** major × 100 + minor from the first digits of a code; 9999 without digits. */
export function ecNum(code: unknown): number {
  const m = /(\d+)(?:\.(\d+))?/.exec(typeof code === 'string' ? code : String(code ?? ''));
  if (!m) return 9999;
  return Number(m[1]) * 100 + (m[2] === undefined ? 0 : Number(m[2]));
}

/** A stable sort by ordering number (ties keep their order). */
export function trierParNum<T>(liste: readonly T[], code: (x: T) => unknown): T[] {
  return liste
    .map((x, i) => ({ x, i, n: ecNum(code(x)) }))
    .sort((a, b) => a.n - b.n || a.i - b.i)
    .map((e) => e.x);
}

/** The per-year codes as a prototype-free map of non-empty texts keyed "1", "2", "3"… */
export function lireCodes(v: unknown): Dict<string> {
  const d = dict<string>();
  if (!estObjet(v)) return d;
  for (const [k, c] of Object.entries(v)) if (typeof c === 'string') d[k] = c;
  return d;
}

interface AvecCodes { codes?: Dict<string>; nom?: string }

export function ecCodeAt(ec: AvecCodes, sem: string): string {
  return propre(ec.codes, String(anneeOf(sem))) ?? '';
}

export function ecCodesList(ec: AvecCodes): string[] {
  return ANNEES.map((a) => propre(ec.codes, String(a)) ?? '').filter((c) => c !== '');
}

export function ecCodeLbl(ec: AvecCodes): string {
  const l = ecCodesList(ec);
  return l.length ? l.join(' · ') : '—';
}

export function ecCodeShort(ec: AvecCodes): string {
  const l = ecCodesList(ec);
  if (!l.length) return '—';
  return l.map((c, i) => (i === 0 ? c : c.replace(/^\s*EC\s*/i, ''))).join(' · ');
}

export function ecOrd(ec: AvecCodes): number {
  return ecNum(ecCodesList(ec)[0] ?? '');
}

/** Display name of a course: its trimmed name, else its code label. */
export function ecName(ec: AvecCodes): string {
  return (ec.nom ?? '').trim() || ecCodeLbl(ec);
}
