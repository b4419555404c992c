// Progression of a promotion over one semester: which competencies the referential attaches to it
// are covered by the saved assessments of the promotion, and the last level of each student.
import { estObjet, objets, propre, tableau, texte, type Dict } from '../commun/objets';
import { anneeScolaire, asOf, rangSemestre } from '../etablissement/annee-scolaire';
import { promoAnneeAt, promoEcs } from '../etablissement/cohortes';
import { promoDuree } from '../etablissement/promotions';
import { affGet, teachesPromo } from '../etablissement/service';
import type { Ecole, Promo } from '../etablissement/types';
import { SEMS, anneeOf, ecNum } from '../referentiel/codes';
import { compsFor, ecsOf } from '../referentiel/requetes';
import type { RefProjete } from '../referentiel/types';
import { cleItem } from '../evaluations/lignes';
import { niveauStocke } from '../evaluations/pourcentage';
import { chaines, itemsGardes, lue, type Fiche } from './fiche-lue';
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

/** A stored assessment as it is kept, not yet read leniently. */
export type FicheStockee = Record<string, unknown>;

/** Whether the stored record is one of the promotion's: the test `fichesDePromo` makes on its reading. */
export function dansLaPromo(b: FicheStockee, p: Promo): boolean {
  if (Array.isArray(b.classes)) {
    if (b.classes.includes(p.nom)) return true;
  } else {
    const c = texte(b.classe).trim();
    if (c !== '' && c === p.nom) return true;
  }
  return texte(b.promoId) === p.id;
}

/** The promotion's assessments, read leniently: the rest of the school is not copied. */
export function fichesLuesDePromo(bruts: readonly FicheStockee[], p: Promo): Fiche[] {
  return bruts.filter((b) => dansLaPromo(b, p)).map(lue);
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

/**
 * A line as the first paint knows it: its assessments as stored (`CalculProgression.vue` reads one);
 * its state and levels once its students are read.
 */
export interface LigneEnCours {
  comp: Competence;
  semestrielles: FicheStockee[];
  couvrantes: FicheStockee[];
  ecNoms: string;
  niveaux: Pick<LigneProgression, 'etat' | 'fait' | 'repartition'> | null;
}

/** The entries of one assessment that belong to the promotion's students: their rank in the promotion and their levels. */
interface EntreesPromo {
  rangs: Int32Array;
  n: Dict<unknown>[];
}

/**
 * The progression of a promotion over one semester, in two steps. Built, it holds what needs no
 * student: the assessments of each competency, from one pass over the stored records that reads
 * only their semester and lines. `avancer` then reads the students' last levels one competency
 * after the other, each competency's assessments in date order, until the time given runs out: a
 * large promotion is read in parts without holding the window. A record is read whole (`lue`) only
 * where its status is needed, once.
 */
export class CalculProgression {
  readonly lignes: LigneEnCours[];
  readonly couvertes: number;
  readonly fichesSemestre: FicheStockee[];
  readonly eleves: number;
  private readonly NL: number;
  private readonly parDate: Map<string, FicheStockee[]>;
  private ordre: number[];
  private position = 0;
  private curseur = 0;
  private rangs: Map<string, number> | null = null;
  private dernier: Int16Array | null = null;
  private repartition: number[] = [];
  private fait = 0;
  private readonly vues = new Map<FicheStockee, Fiche>();
  private readonly entrees = new Map<FicheStockee, EntreesPromo>();
  private readonly evaluees = new Map<Fiche, boolean>();

  /** `fiches`: stored records (or records already read), the promotion's among others. */
  constructor(
    private readonly p: Promo,
    sem: string,
    attendues: Competence[],
    fiches: readonly FicheStockee[],
    private readonly niveauxDefaut: string[],
    private readonly ctx: ContexteSuivi,
  ) {
    this.NL = niveauxDefaut.length;
    // The assessments of each competency, in one pass, each list in the promotion's order.
    const couvrantes = new Map<string, FicheStockee[]>();
    const semestrielles = new Map<string, FicheStockee[]>();
    const duSemestre: FicheStockee[] = [];
    const codes: string[] = [];
    for (const b of fiches) {
      if (!dansLaPromo(b, p)) continue;
      const duSem = texte(b.semestre) === sem;
      if (duSem) duSemestre.push(b);
      codes.length = 0;
      for (const i of itemsGardes(b)) if (!codes.includes(i.code as string)) codes.push(i.code as string);
      for (const code of codes) {
        ajouter(couvrantes, code, b);
        if (duSem) ajouter(semestrielles, code, b);
      }
    }
    // Sorting is stable: assessments of the same date keep their order.
    const date = (b: FicheStockee) => texte(b.date);
    this.parDate = new Map([...semestrielles].map(([code, l]) => [code, [...l].sort((a, b) => (date(a) < date(b) ? -1 : date(a) > date(b) ? 1 : 0))]));
    this.fichesSemestre = duSemestre;
    this.eleves = idsDe(p).length;
    this.lignes = attendues.map((comp) => {
      const ligne: LigneEnCours = {
        comp,
        semestrielles: semestrielles.get(comp.code) ?? [],
        couvrantes: couvrantes.get(comp.code) ?? [],
        ecNoms: [...new Set(ecsOf(comp, sem).map((e) => e.nom || e.ec).filter(Boolean))].join(', '),
        niveaux: null,
      };
      // Without an assessment of the semester, no student has a level on it.
      if (!ligne.semestrielles.length) {
        ligne.niveaux = { etat: ligne.couvrantes.length ? 'autre' : 'todo', fait: 0, repartition: niveauxDefaut.map(() => 0) };
      }
      return ligne;
    });
    this.couvertes = this.lignes.filter((l) => l.semestrielles.length > 0).length;
    this.ordre = this.enAttente(this.lignes);
  }

  /** The lenient reading of a stored record of the promotion, made once. */
  vue(b: FicheStockee): Fiche {
    let f = this.vues.get(b);
    if (!f) this.vues.set(b, (f = lue(b)));
    return f;
  }

  /** Before the first `avancer`: only these lines are completed, in this order (those a screen shows, as it shows them). */
  ordonner(lignes: readonly LigneEnCours[]): void {
    if (this.position > 0 || this.curseur > 0) throw new Error('ordonner après le début du calcul');
    this.ordre = this.enAttente(lignes);
  }

  private enAttente(lignes: readonly LigneEnCours[]): number[] {
    return lignes.filter((l) => l.niveaux === null).map((l) => this.lignes.indexOf(l)).filter((i) => i >= 0);
  }

  get fini(): boolean {
    return this.position >= this.ordre.length;
  }

  /** Reads levels until `echeance` (a `performance.now()` time) is past, at least one assessment; true once every line is whole. */
  avancer(echeance = Infinity): boolean {
    while (!this.fini) {
      const i = this.ordre[this.position]!;
      const ligne = this.lignes[i]!;
      const fiches = this.parDate.get(ligne.comp.code) ?? [];
      if (this.curseur === 0) this.commencerLigne();
      while (this.curseur < fiches.length) {
        this.lire(fiches[this.curseur++]!, ligne.comp.code);
        if (performance.now() > echeance) {
          if (this.curseur >= fiches.length) this.finirLigne(ligne);
          return this.fini;
        }
      }
      this.finirLigne(ligne);
    }
    return true;
  }

  /** Every line whole, as one result. */
  resultat(): Progression {
    this.avancer();
    const vues = (l: FicheStockee[]) => l.map((b) => this.vue(b));
    return {
      lignes: this.lignes.map((l) => ({
        comp: l.comp, semestrielles: vues(l.semestrielles), couvrantes: vues(l.couvrantes), ecNoms: l.ecNoms, ...l.niveaux!,
      })),
      couvertes: this.couvertes,
      fichesSemestre: vues(this.fichesSemestre),
      eleves: this.eleves,
    };
  }

  private commencerLigne(): void {
    if (!this.rangs) {
      this.rangs = new Map();
      for (const id of idsDe(this.p)) if (!this.rangs.has(id)) this.rangs.set(id, this.rangs.size);
      this.dernier = new Int16Array(this.rangs.size);
    }
    this.dernier!.fill(-1);
    this.repartition = this.niveauxDefaut.map(() => 0);
    this.fait = 0;
  }

  private finirLigne(ligne: LigneEnCours): void {
    const { ctx } = this;
    let etat: EtatCompetence;
    if (!ligne.semestrielles.some((b) => this.evaluee(this.vue(b)))) etat = 'prevue';
    else etat = !ctx.eleves || (this.eleves > 0 && this.fait === this.eleves) ? 'ok' : 'part';
    ligne.niveaux = { etat, fait: this.fait, repartition: this.repartition };
    this.position++;
    this.curseur = 0;
  }

  /**
   * Each item of the competency in the assessment sets the level of every student with a filled
   * result; later ones override. The record is read as stored, by the rules of its lenient reading.
   */
  private lire(b: FicheStockee, code: string): void {
    const N = chaines(b.niveaux).length || this.NL;
    const { rangs, n } = this.entreesDe(b);
    const dernier = this.dernier!;
    const repartition = this.repartition;
    for (const item of itemsGardes(b)) {
      if (item.code !== code) continue;
      const cle = cleItem({ code, op: texte(item.op) });
      for (let k = 0; k < rangs.length; k++) {
        const v = niveauStocke(propre(n[k], cle));
        if (v === null) continue;
        const niveau = Math.min(this.NL - 1, Math.max(0, niveauNormalise(v, N, this.NL)));
        const rang = rangs[k]!;
        const avant = dernier[rang]!;
        if (avant < 0) this.fait++;
        else repartition[avant]!--;
        repartition[niveau]!++;
        dernier[rang] = niveau;
      }
    }
  }

  /** Read once per assessment for all its competencies. */
  private entreesDe(b: FicheStockee): EntreesPromo {
    let e = this.entrees.get(b);
    if (e) return e;
    const rangs: number[] = [];
    const n: Dict<unknown>[] = [];
    if (estObjet(b.res)) {
      for (const [id, r] of Object.entries(b.res)) {
        const rang = this.rangs!.get(id);
        if (rang === undefined || !estObjet(r) || !estObjet(r.n)) continue;
        rangs.push(rang);
        n.push(r.n as Dict<unknown>);
      }
    }
    e = { rangs: Int32Array.from(rangs), n };
    this.entrees.set(b, e);
    return e;
  }

  private evaluee(f: Fiche): boolean {
    let e = this.evaluees.get(f);
    if (e === undefined) this.evaluees.set(f, (e = evalueeF(f, this.ctx)));
    return e;
  }
}

/** The promotion's students as listed, a repeated one as often as listed. */
function idsDe(p: Promo): string[] {
  return objets(p.liste).map((s) => texte(s.id)).filter(Boolean);
}

function ajouter(m: Map<string, FicheStockee[]>, code: string, f: FicheStockee): void {
  const l = m.get(code);
  if (l) l.push(f);
  else m.set(code, [f]);
}

export function progression(
  p: Promo, sem: string, attendues: Competence[], fiches: readonly FicheStockee[], niveauxDefaut: string[], ctx: ContexteSuivi,
): Progression {
  return new CalculProgression(p, sem, attendues, fiches, niveauxDefaut, ctx).resultat();
}

/** Blocs present in numerical order; inside, competencies without assessment of the semester first. */
export function parBloc<L extends { comp: Competence; semestrielles: readonly unknown[] }>(lignes: L[]): { bloc: string; lignes: L[] }[] {
  const blocs = [...new Set(lignes.map((l) => l.comp.bloc))].sort((a, b) => ecNum(a) - ecNum(b) || a.localeCompare(b));
  return blocs.map((bloc) => {
    const dans = lignes.filter((l) => l.comp.bloc === bloc);
    return { bloc, lignes: [...dans.filter((l) => !l.semestrielles.length), ...dans.filter((l) => l.semestrielles.length)] };
  });
}
