import { propre } from '../commun/objets';
import { promoEcs } from '../etablissement/cohortes';
import { affGet } from '../etablissement/service';
import type { Ecole } from '../etablissement/types';
import { trierParNum } from '../referentiel/codes';
import { ecsOfSem, type EcDuSemestre } from '../referentiel/requetes';
import type { RefProjete } from '../referentiel/types';
import { anneeScolaireFiche, promoParNomExact } from './calendrier';
import type { Fiche } from './fiche';
import { syncItemEcs } from './lignes';

// The teaching units and courses an assessment belongs to, and the courses the chosen teachers teach.

export interface Restriction {
  codes: Set<string>;
  enseignants: string[];
}

/** The courses the chosen teachers teach the chosen promotions; null when nothing restricts. */
export function ecsAffectes(ecole: Ecole, f: Fiche): Restriction | null {
  const { data } = ecole;
  const profs = data.enseignants.filter((e) => f.profs.includes(e.nom));
  const promos = f.classes.map((n) => promoParNomExact(ecole.promos, n)).filter((p) => !!p);
  if (!profs.length || !promos.length) return null;
  const ids = new Set(profs.map((e) => e.id));
  const asFiche = anneeScolaireFiche(f, ecole.aujourdhui);
  const allocations = promos.map((p) => affGet(data, p.id, ecole.anneeCourante, ecole.aujourdhui));
  if (allocations.every((a) => Object.keys(a).length === 0)) return null;
  const codes = new Set<string>();
  promos.forEach((p, i) => {
    for (const c of promoEcs(ecole, p, asFiche)) {
      const qui = propre(allocations[i], c.id);
      if (Array.isArray(qui) && qui.some((id) => ids.has(id))) codes.add(c.code);
    }
  });
  return { codes, enseignants: profs.map((e) => e.nom) };
}

/** Units and courses that do not run in the semester leave the selection. */
export function garderDuSemestre(f: Fiche, REF: RefProjete): void {
  const ecs = ecsOfSem(REF, f.semestre);
  const codes = new Set(ecs.map((e) => e.ec));
  const ues = new Set(ecs.map((e) => e.ue));
  f.ecCodes = f.ecCodes.filter((c) => codes.has(c));
  f.ues = f.ues.filter((u) => ues.has(u));
}

const trier = (codes: string[]) => trierParNum([...new Set(codes)], (c) => c);

export function basculerUe(f: Fiche, REF: RefProjete, ue: string): void {
  const siens = ecsOfSem(REF, f.semestre).filter((e) => e.ue === ue).map((e) => e.ec);
  if (f.ues.includes(ue)) {
    f.ues = f.ues.filter((u) => u !== ue);
    f.ecCodes = f.ecCodes.filter((c) => !siens.includes(c));
  } else {
    f.ues.push(ue);
    f.ecCodes = trier([...f.ecCodes, ...siens]);
  }
  syncItemEcs(f, REF);
}

export function basculerEc(f: Fiche, REF: RefProjete, code: string): void {
  const ecs = ecsOfSem(REF, f.semestre);
  const ue = ecs.find((e) => e.ec === code)?.ue;
  if (f.ecCodes.includes(code)) {
    f.ecCodes = f.ecCodes.filter((c) => c !== code);
    const reste = ecs.some((e) => e.ue === ue && f.ecCodes.includes(e.ec));
    if (ue !== undefined && !reste) f.ues = f.ues.filter((u) => u !== ue);
  } else {
    f.ecCodes = trier([...f.ecCodes, code]);
    if (ue !== undefined && !f.ues.includes(ue)) f.ues.push(ue);
  }
  syncItemEcs(f, REF);
}

/** The chosen units, counting those of the chosen courses. */
export function uesChoisies(f: Fiche, ecs: readonly EcDuSemestre[]): string[] {
  const ues = new Set(f.ues);
  for (const e of ecs) if (f.ecCodes.includes(e.ec)) ues.add(e.ue);
  return [...ues];
}
