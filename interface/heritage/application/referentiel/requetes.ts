import { tidy } from '../commun/texte';
import { trierParNum } from './codes';
import { hueOf } from './couleurs';
import type { EntreeProjetee, RefProjete, VueComp } from './types';

type CompProjetee = RefProjete['competences'][number];
export interface EcDuSemestre { ec: string; nom: string; ue: string; couleur: string }

export function ecsOf(comp: CompProjetee, sem: string): EntreeProjetee[] {
  return comp.ecs.filter((e) => e.sem === sem);
}

export function compsFor(REF: RefProjete, sem: string): CompProjetee[] {
  return REF.competences.filter((k) => k.ecs.some((e) => e.sem === sem));
}

/** One record per distinct course code of the semester (the first entry met gives it), by ordering number. */
export function ecsOfSem(REF: RefProjete, sem: string): EcDuSemestre[] {
  const vus = new Map<string, EcDuSemestre>();
  for (const k of REF.competences)
    for (const e of k.ecs)
      if (e.sem === sem && !vus.has(e.ec)) vus.set(e.ec, { ec: e.ec, nom: e.nom, ue: e.ue, couleur: e.couleur });
  return trierParNum([...vus.values()], (r) => r.ec);
}

export function uesOfSem(REF: RefProjete, sem: string): string[] {
  return [...new Set(ecsOfSem(REF, sem).map((r) => r.ue))];
}

export function ecEntry(REF: RefProjete, code: string, sem: string): EcDuSemestre | undefined {
  return ecsOfSem(REF, sem).find((r) => r.ec === code);
}

export function ecLabel(r: { ec: string; nom: string }): string {
  return r.ec + ' · ' + r.nom;
}

export function refEcByCode(REF: RefProjete, code: string): RefProjete['ecs'][number] | undefined {
  return REF.ecs.find((c) => Object.values(c.codes).includes(code));
}

export function ecColor(REF: RefProjete, code: string): string {
  return refEcByCode(REF, code)?.couleur ?? hueOf(code);
}

export function ecNomRef(REF: RefProjete, code: string): string {
  return refEcByCode(REF, code)?.nom || code;
}

export function ueColor(REF: RefProjete, nom: string): string {
  const cherche = tidy(nom);
  return REF.ues.find((u) => tidy(u.nom) === cherche)?.couleur ?? hueOf(nom);
}

export function ueOrd(REF: RefProjete, nom: string): number {
  const cherche = tidy(nom);
  const i = REF.ecs.findIndex((c) => tidy(c.ue) === cherche);
  return i < 0 ? 99 : i;
}

export function blocName(REF: RefProjete, n: string | number): string {
  const b = REF.blocs.find((x) => x.num === String(n));
  return b ? b.nom : 'Bloc ' + n;
}

export function lienEc(comp: Pick<VueComp, 'ecs'>, courseId: string) {
  return comp.ecs.find((l) => l.id === courseId);
}
