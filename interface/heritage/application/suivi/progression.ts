// Progression of a promotion over one semester: which competencies the referential attaches to it
// are covered by the saved assessments of the promotion, and the last level of each student.
import { estObjet, propre, tableau, texte, type Dict } from '../commun/objets';
import { anneeScolaire, asOf, rangSemestre } from '../etablissement/annee-scolaire';
import { promoAnneeAt, promoEcs } from '../etablissement/cohortes';
import { promoDuree } from '../etablissement/promotions';
import { affGet, teachesPromo } from '../etablissement/service';
import type { Ecole, Promo } from '../etablissement/types';
import { SEMS, anneeOf, ecNum } from '../referentiel/codes';
import { compsFor, ecsOf } from '../referentiel/requetes';
import type { RefProjete } from '../referentiel/types';
import { estRempli } from '../evaluations/eleves';
import type { Resultat } from '../evaluations/fiche';
import { cleItem } from '../evaluations/lignes';
import { niveauStocke } from '../evaluations/pourcentage';
import type { Fiche } from './fiche-lue';
import { evalueeF, type ContexteSuivi } from './statut';

export type EtatCompetence = 'ok' | 'part' | 'prevue' | 'autre' | 'todo';
export const ETAT_LBL: Record<EtatCompetence, string> = {
  ok: 'Évaluée',
  part: 'En cours',
  prevue: 'Prévue, pas encore évaluée',
  autre: 'Vue à un autre semestre',
  todo: 'À évaluer',
};

type Competence = RefProjete['competences'][number];

const anneeDuJour = (ecole: Ecole) => anneeScolaire(null, ecole.aujourdhui);
const ordreDiplome = (ecole: Ecole, p: Promo) => {
  const i = ecole.data.diplomes.findIndex((d) => d.id === p.diplomeId);
  return i < 0 ? Infinity : i;
};

/** By the position of their diploma in the school's list, then by start year, latest first. */
export function trierPromos(ecole: Ecole, promos: Promo[]): Promo[] {
  return promos.slice().sort((a, b) => ordreDiplome(ecole, a) - ordreDiplome(ecole, b) || b.debut - a.debut);
}

/**
 * The promotions offered: those the user teaches or taught when they said which teacher they are
 * and teach any, else the promotions in progress.
 */
export function promosOffertes(ecole: Ecole): Promo[] {
  const as = anneeDuJour(ecole);
  const candidates = ecole.promos.filter(
    (p) => ecole.data.diplomes.some((d) => d.id === p.diplomeId) && promoAnneeAt(ecole, p, as) >= 1,
  );
  const moi = ecole.data.moi;
  const miennes = moi ? candidates.filter((p) => teachesPromo(ecole.data, p.id, moi, ecole.aujourdhui)) : [];
  const offertes = miennes.length ? miennes : candidates.filter((p) => promoAnneeAt(ecole, p, as) <= promoDuree(ecole.data, p));
  return trierPromos(ecole, offertes);
}

/** The semesters up to the last of the promotion's year today (its last year once it has left), and the current one. */
export function semestresOfferts(ecole: Ecole, p: Promo): { sems: string[]; courant: string } {
  const duree = promoDuree(ecole.data, p);
  const brut = promoAnneeAt(ecole, p, anneeDuJour(ecole));
  const a = Math.max(1, Math.min(brut, duree, 3));
  const sems = SEMS.slice(0, 2 * a);
  const courant = brut > duree ? sems.at(-1)! : SEMS[2 * a - 3 + rangSemestre(null, ecole.aujourdhui)]!;
  return { sems, courant };
}

/** The service allocation of the school year in which the promotion is in that semester's year, else of today's. */
export function allocationPour(ecole: Ecole, p: Promo, sem: string): { annee: string; parCours: Dict<string[]> } {
  const annee = asOf(p.debut + anneeOf(sem) - 1);
  const parCours = affGet(ecole.data, p.id, annee, ecole.aujourdhui);
  if (Object.keys(parCours).length) return { annee, parCours };
  const courante = anneeDuJour(ecole);
  return { annee: courante, parCours: affGet(ecole.data, p.id, courante, ecole.aujourdhui) };
}

/** Teachers offered in the teacher choice (only without "C'est moi"), and the filter imposed when the user is set. */
export function filtreEnseignant(ecole: Ecole, p: Promo, sem: string): { impose: string[] | null; offerts: string[] } {
  const { parCours } = allocationPour(ecole, p, sem);
  const ids = [...new Set(Object.values(parCours).flatMap((l) => tableau(l).filter((x): x is string => typeof x === 'string')))];
  const moi = ecole.data.moi;
  if (moi) return { impose: ids.includes(moi) ? [moi] : [], offerts: [] };
  return { impose: null, offerts: ids.filter((id) => ecole.data.enseignants.some((e) => e.id === id)) };
}

/** The competencies expected in the semester; with teachers, only those taught in their courses of the promotion. */
export function competencesAttendues(REF: RefProjete, ecole: Ecole, p: Promo, sem: string, enseignants: string[]): Competence[] {
  const toutes = compsFor(REF, sem);
  if (!enseignants.length) return toutes;
  const { annee, parCours } = allocationPour(ecole, p, sem);
  const codes = new Set(
    promoEcs(ecole, p, annee)
      .filter((c) => tableau(propre(parCours, c.id)).some((t) => enseignants.includes(t as string)))
      .map((c) => c.code),
  );
  return toutes.filter((k) => ecsOf(k, sem).some((e) => codes.has(e.ec)));
}

export function fichesDePromo(fiches: Fiche[], p: Promo): Fiche[] {
  return fiches.filter((f) => tableau(f.classes).includes(p.nom) || (f.promoId !== undefined && f.promoId === p.id));
}

/** A level of an assessment of N levels on the default scale of NL levels, halves rounded upward. */
export function niveauNormalise(v: number, N: number, NL: number): number {
  return Math.floor((v / Math.max(1, N - 1)) * (NL - 1) + 0.5);
}

export interface LigneProgression {
  comp: Competence;
  etat: EtatCompetence;
  semestrielles: Fiche[];
  couvrantes: Fiche[];
  /** Number of students with a last level. */
  fait: number;
  /** Students per level of the default scale. */
  repartition: number[];
  ecNoms: string;
}

export interface Progression {
  lignes: LigneProgression[];
  /** Competencies with at least one assessment of the semester. */
  couvertes: number;
  fichesSemestre: Fiche[];
  eleves: number;
}

export function progression(
  REF: RefProjete, p: Promo, sem: string, attendues: Competence[], fiches: Fiche[], niveauxDefaut: string[], ctx: ContexteSuivi,
): Progression {
  const NL = niveauxDefaut.length;
  const miennes = fichesDePromo(fiches, p);
  const duSemestre = miennes.filter((f) => f.semestre === sem);
  const eleves = tableau<{ id?: unknown }>(p.liste).map((s) => texte(s.id)).filter(Boolean);
  const dansPromo = new Set(eleves);
  const entrees = new Map<Fiche, [string, Resultat][]>();
  const entreesResultats = (f: Fiche) => {
    let e = entrees.get(f);
    if (!e) {
      e = (estObjet(f.res) ? Object.entries(f.res) : []).filter((x): x is [string, Resultat] => estObjet(x[1]));
      entrees.set(f, e);
    }
    return e;
  };
  const parDate = duSemestre.map((f, i) => ({ f, i })).sort((a, b) => {
    const da = texte(a.f.date);
    const db = texte(b.f.date);
    return da < db ? -1 : da > db ? 1 : a.i - b.i;
  }).map((x) => x.f);
  const evaluee = new Map(duSemestre.map((f) => [f, evalueeF(f, ctx)]));

  // The assessments of each competency, each list in its own order, built once for every line.
  const parCode = (liste: Fiche[]) => {
    const m = new Map<string, Fiche[]>();
    for (const f of liste)
      for (const code of new Set(f.items.map((i) => i.code))) {
        const l = m.get(code);
        if (l) l.push(f);
        else m.set(code, [f]);
      }
    return (code: string) => m.get(code) ?? [];
  };
  const [couvrantesDe, semestriellesDe, parDateDe] = [parCode(miennes), parCode(duSemestre), parCode(parDate)];

  const lignes = attendues.map((comp): LigneProgression => {
    const couvrantes = couvrantesDe(comp.code);
    const semestrielles = semestriellesDe(comp.code);
    const derniers = new Map<string, number>();
    for (const f of parDateDe(comp.code)) {
      const N = tableau(f.niveaux).length || NL;
      const resultats = entreesResultats(f);
      for (const item of f.items) {
        if (item.code !== comp.code) continue;
        const cle = cleItem(item);
        // The entries of the promotion's students: a large promotion is not walked for each line.
        for (const [id, r] of resultats) {
          if (!dansPromo.has(id) || !estRempli(r, cle)) continue;
          const v = niveauStocke(propre(r.n, cle));
          if (v === null) continue;
          derniers.set(id, Math.min(NL - 1, Math.max(0, niveauNormalise(v, N, NL))));
        }
      }
    }
    const repartition = niveauxDefaut.map(() => 0);
    for (const v of derniers.values()) repartition[v]!++;
    let etat: EtatCompetence;
    if (semestrielles.length) {
      if (!semestrielles.some((f) => evaluee.get(f))) etat = 'prevue';
      else etat = !ctx.eleves || (eleves.length > 0 && derniers.size === eleves.length) ? 'ok' : 'part';
    } else etat = couvrantes.length ? 'autre' : 'todo';
    const noms = ecsOf(comp, sem).map((e) => e.nom || e.ec).filter(Boolean);
    return { comp, etat, semestrielles, couvrantes, fait: derniers.size, repartition, ecNoms: [...new Set(noms)].join(', ') };
  });
  return {
    lignes,
    couvertes: lignes.filter((l) => l.semestrielles.length > 0).length,
    fichesSemestre: duSemestre,
    eleves: eleves.length,
  };
}

/** Blocs present in numerical order; inside, competencies without assessment of the semester first. */
export function parBloc(lignes: LigneProgression[]): { bloc: string; lignes: LigneProgression[] }[] {
  const blocs = [...new Set(lignes.map((l) => l.comp.bloc))].sort((a, b) => ecNum(a) - ecNum(b) || a.localeCompare(b));
  return blocs.map((bloc) => {
    const dans = lignes.filter((l) => l.comp.bloc === bloc);
    return { bloc, lignes: [...dans.filter((l) => !l.semestrielles.length), ...dans.filter((l) => l.semestrielles.length)] };
  });
}
