import { dateLocale } from '../commun/dates';

// School years run from 1 September to 31 August, on the user's local calendar.

/** "2025-2026" for any date from 1 September 2025 to 31 August 2026; an invalid date counts as today. */
export function anneeScolaire(date: string | Date | null | undefined, aujourdhui: Date = new Date()): string {
  return asOf(debutAnneeScolaire(dateLocale(date ?? null) ?? aujourdhui));
}

function debutAnneeScolaire(d: Date): number {
  return d.getMonth() >= 8 ? d.getFullYear() : d.getFullYear() - 1;
}

/** 1 for September to January, 2 for February to August. */
export function rangSemestre(date: string | Date | null | undefined, aujourdhui: Date = new Date()): 1 | 2 {
  const m = (dateLocale(date ?? null) ?? aujourdhui).getMonth();
  return m >= 8 || m === 0 ? 1 : 2;
}

/** The first run of four digits of a school year, or null. */
export function asStart(anneeScol: unknown): number | null {
  const m = /\d{4}/.exec(typeof anneeScol === 'string' ? anneeScol : '');
  return m ? Number(m[0]) : null;
}

export function asOf(annee: number): string {
  return `${annee}-${annee + 1}`;
}
