import { anneeOf, estSemestre } from './codes';
import type { Diplome, Donnees } from './types';

const LETTRE = /[A-Za-zÀ-ÿ]/g;

export function autoDipCode(nom: string, mention: string): string {
  const lettres = (s: string) => String(s ?? '').match(LETTRE) ?? [];
  return (lettres(nom).slice(0, 2).join('') + (lettres(mention)[0] ?? '')).toUpperCase();
}

export function dipCode(dip: Diplome | undefined): string {
  if (!dip) return '';
  return (dip.code ?? '').trim() || autoDipCode(dip.nom, dip.mention);
}

/** "DN MADE mention Objet". */
export function dipLabel(dip: Diplome | undefined): string {
  if (!dip) return '';
  return (dip.nom ?? '') + (dip.mention ? ' mention ' + dip.mention : '');
}

export function diplomeDe(data: Pick<Donnees, 'diplomes'>, id: string | undefined): Diplome | undefined {
  return data.diplomes.find((d) => d.id === id);
}

/** Year identifier: the typed year-level code, else the diploma code followed by the year ("DNO2"). */
export function anneeCode(data: Pick<Donnees, 'diplomes' | 'niveaux' | 'activeDiplome'>, a: number, diplomeId = data.activeDiplome): string {
  const niveau = data.niveaux.find((n) => n.annee === a);
  const tape = (niveau?.code ?? '').trim();
  return tape || dipCode(diplomeDe(data, diplomeId)) + a;
}

export function dnOf(data: Pick<Donnees, 'diplomes' | 'niveaux' | 'activeDiplome'>, sem: string, diplomeId?: string): string {
  return estSemestre(sem) ? anneeCode(data, anneeOf(sem), diplomeId) : '';
}

/** "Année 2", followed by " — DNO2" with the module "Niveaux DN MADE" on. */
export function anneeLabel(data: Pick<Donnees, 'diplomes' | 'niveaux' | 'activeDiplome'>, a: number, moduleNiveaux: boolean): string {
  return 'Année ' + a + (moduleNiveaux ? ' — ' + anneeCode(data, a) : '');
}

export function dnLabel(data: Pick<Donnees, 'diplomes' | 'niveaux' | 'activeDiplome'>, sem: string, moduleNiveaux: boolean): string {
  if (!moduleNiveaux) return '';
  const id = dnOf(data, sem);
  if (!id) return '';
  const label = data.niveaux.find((n) => n.annee === anneeOf(sem))?.label ?? '';
  return label ? id + ' · ' + label : id;
}
