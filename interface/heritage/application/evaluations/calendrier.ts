import { dateLocale } from '../commun/dates';
import { anneeScolaire, rangSemestre } from '../etablissement/annee-scolaire';
import { promoAnneeAt } from '../etablissement/cohortes';
import { promoDuree } from '../etablissement/promotions';
import type { Ecole, Promo } from '../etablissement/types';
import { SEMS } from '../referentiel/codes';
import type { RefProjete } from '../referentiel/types';
import type { Fiche } from './fiche';
import { setSemestre } from './lignes';

// Where an assessment falls: its school year, its year of study, the semester its dates suggest.

type Dates = Pick<Fiche, 'distribPrev' | 'date'>;

/** The reference date: the planned distribution, else the creation date, else today. */
export function dateFiche(f: Dates, aujourdhui: Date, donnee?: string): Date {
  for (const d of [donnee, f.distribPrev, f.date]) {
    if (typeof d === 'string' && d.trim()) return dateLocale(d) ?? aujourdhui;
  }
  return aujourdhui;
}

export function anneeScolaireFiche(f: Dates, aujourdhui: Date): string {
  return anneeScolaire(dateFiche(f, aujourdhui), aujourdhui);
}

export function promoParNomExact(promos: readonly Promo[], nom: string): Promo | undefined {
  return promos.find((p) => p.nom === nom);
}

/** The year of study a promotion name tells, for a name that matches no promotion. */
function anneeDuNom(nom: string): number {
  const fin = /-([123])\s*$/.exec(nom);
  if (fin) return Number(fin[1]);
  const seul = /(?<!\d)([123])(?!\d)/.exec(nom);
  return seul ? Number(seul[1]) : 0;
}

/** The assessment's year of study, or 0 when undetermined. */
export function anneeFiche(ecole: Ecole, f: Fiche): number {
  const as = anneeScolaireFiche(f, ecole.aujourdhui);
  const p = ecole.promos.find((x) => x.id === f.promoId);
  if (p) return Math.min(Math.max(promoAnneeAt(ecole, p, as), 1), promoDuree(ecole.data, p));
  const valeurs = new Set<number>();
  for (const nom of f.classes) {
    const q = promoParNomExact(ecole.promos, nom);
    let a: number;
    if (q) {
      const y = promoAnneeAt(ecole, q, as);
      a = y >= 1 && y <= promoDuree(ecole.data, q) ? y : 0;
    } else a = anneeDuNom(nom);
    if (a) valeurs.add(a);
  }
  return valeurs.size === 1 ? [...valeurs][0]! : 0;
}

export function semestresDeAnnee(a: number): string[] {
  return SEMS.slice((a - 1) * 2, a * 2);
}

/** The semester of the assessment's year whose half matches its reference date. */
export function semSuggere(ecole: Ecole, f: Fiche): string | null {
  const a = anneeFiche(ecole, f);
  if (!a) return null;
  return semestresDeAnnee(a)[rangSemestre(dateFiche(f, ecole.aujourdhui), ecole.aujourdhui) - 1] ?? null;
}

/** Follows the dates unless the teacher picked the semester by hand. */
export function applySemDate(ecole: Ecole, f: Fiche, REF: RefProjete): boolean {
  if (f.semManuel) return false;
  const s = semSuggere(ecole, f);
  if (!s || s === f.semestre) return false;
  setSemestre(f, s, REF);
  return true;
}

/** After the promotions changed: the semester moves into the year of study when it must. */
export function suivreAnnee(ecole: Ecole, f: Fiche, REF: RefProjete): void {
  const a = anneeFiche(ecole, f);
  if (!a) return;
  const sems = semestresDeAnnee(a);
  if (!sems.length) return;
  if (!f.semManuel || !sems.includes(f.semestre)) {
    const s = semSuggere(ecole, f) ?? sems[0]!;
    if (s !== f.semestre) setSemestre(f, s, REF);
  }
}
