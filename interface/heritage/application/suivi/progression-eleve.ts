// Progression of one student: where they stand in the assessments of a semester against the rest
// of the promotion, and the last level reached on each competency up to that semester.
import { estObjet, propre, tableau, texte } from '../commun/objets';
import type { Promo } from '../etablissement/types';
import { estOf, estRempli, lireRes, type EtatRendu } from '../evaluations/eleves';
import { ligKey, lignesOf } from '../evaluations/lignes';
import { niveauStocke } from '../evaluations/pourcentage';
import { SEMS, anneeOf, ecNum } from '../referentiel/codes';
import type { RefProjete } from '../referentiel/types';
import type { Fiche } from './fiche-lue';
import { fichesDePromo, niveauNormalise } from './progression';
import { elevesDe, saisieOrvel, type ContexteSuivi } from './statut';

export type EtatEleve = 'ok' | 'part' | 'nr' | 'disp' | 'miss' | 'wait';
export const ETAT_ELEVE_LBL: Record<EtatEleve, string> = {
  ok: 'Évalué',
  part: 'Évaluation partielle',
  nr: 'Non rendu',
  disp: 'Dispensé',
  miss: 'Non évalué',
  wait: 'Pas encore évaluée',
};

type Competence = RefProjete['competences'][number];

/** The lowest level that counts as acquired on a scale of NL levels. */
export function seuilAcquis(NL: number): number {
  return Math.max(1, Math.ceil((NL - 1) / 2));
}

/** The label of a year's DN MADE level in the referential, else the usual one. */
export function dnPalier(REF: RefProjete, annee: number): string {
  const label = REF.meta.niveaux.find((n) => n.annee === annee)?.label;
  return label || ['Initié', 'Guidé', 'Autonome'][annee - 1] || `Année ${annee}`;
}

/** Planned distribution, else the recorded one, else the creation date; compared as text. */
export function dateProgression(f: Fiche): string {
  const suivi = estObjet(f.suivi) ? f.suivi : {};
  return texte(f.distribPrev) || texte(suivi.distrib) || texte(f.date);
}

function parDate(fiches: Fiche[]): Fiche[] {
  return fiches
    .map((f, i) => ({ f, i, d: dateProgression(f) }))
    .sort((a, b) => (a.d < b.d ? -1 : a.d > b.d ? 1 : a.i - b.i))
    .map((x) => x.f);
}

export interface AvancementFiche {
  fiche: Fiche;
  etat: EtatEleve;
  remplies: number;
  lignes: number;
  saisie: { any: number; full: number; tot: number };
}

export interface Releve { fiche: Fiche; sem: string; annee: number; niveau: number }

export interface AcquisCompetence {
  code: string;
  comp: Competence | undefined;
  /** In date order. */
  releves: Releve[];
  dernier: number;
  acquise: boolean;
  /** Highest year with a level at least the threshold; 0 when none. */
  palier: number;
  /** The class level, when at least two students have one. */
  classe: { niveau: number; eleves: number } | null;
}

export interface CompteRendus { tot: number; rendu: number; nr: number; disp: number }

export interface ProgressionEleve {
  avancement: AvancementFiche[];
  /** The student's hand-in counts over the semester, and the class averages of each count. */
  rendus: CompteRendus;
  moyennes: CompteRendus;
  competences: AcquisCompetence[];
  seuil: number;
}

export interface EntreeProgressionEleve {
  REF: RefProjete;
  promo: Promo;
  sem: string;
  eleveId: string;
  fiches: Fiche[];
  /** Labels of the default scale. */
  niveaux: string[];
  ctx: ContexteSuivi;
}

/** The normalised level of each line filled for a student, with the codes of the line. */
function niveauxDeLignes(f: Fiche, id: string, NL: number): { codes: string[]; niveau: number }[] {
  const r = lireRes(f, id);
  const N = tableau(f.niveaux).length || NL;
  const sortie: { codes: string[]; niveau: number }[] = [];
  for (const ligne of lignesOf(f)) {
    const cle = ligKey(ligne);
    if (!estRempli(r, cle)) continue;
    const v = niveauStocke(propre(r!.n, cle));
    if (v === null) continue;
    sortie.push({ codes: ligne.items.map((i) => i.code), niveau: Math.min(NL - 1, Math.max(0, niveauNormalise(v, N, NL))) });
  }
  return sortie;
}

export function progressionEleve(e: EntreeProgressionEleve): ProgressionEleve {
  const NL = e.niveaux.length;
  const seuil = seuilAcquis(NL);
  const rangS = SEMS.indexOf(e.sem as (typeof SEMS)[number]);
  const idsPromo = tableau<{ id?: unknown }>(e.promo.liste).map((s) => texte(s.id)).filter(Boolean);
  const dansPromo = new Set(idsPromo);
  const valides = fichesDePromo(e.fiches, e.promo).filter((f) => !texte(f.annulee));
  const eleves = new Map(valides.map((f) => [f, new Set(elevesDe(f, e.ctx).map((s) => s.id))]));
  const duSemestre = parDate(valides.filter((f) => f.semestre === e.sem));
  const jusquA = parDate(valides.filter((f) => {
    const r = SEMS.indexOf(f.semestre as (typeof SEMS)[number]);
    return r >= 0 && r <= rangS;
  }));
  const contient = (f: Fiche, id: string) => eleves.get(f)!.has(id);

  const avancement = duSemestre.filter((f) => contient(f, e.eleveId)).map((f): AvancementFiche => {
    const cles = lignesOf(f).map(ligKey);
    const r = lireRes(f, e.eleveId);
    const remplies = cles.filter((k) => estRempli(r, k)).length;
    const saisie = saisieOrvel(f, e.ctx);
    const commence = remplies > 0 || !!texte(r?.nr);
    const autres = saisie.any - (commence ? 1 : 0);
    const etat: EtatEleve = texte(r?.disp) ? 'disp'
      : texte(r?.nr) ? 'nr'
      : cles.length > 0 && remplies === cles.length ? 'ok'
      : remplies > 0 ? 'part'
      : autres > 0 ? 'miss'
      : 'wait';
    return { fiche: f, etat, remplies, lignes: cles.length, saisie };
  });

  const vide = (): CompteRendus => ({ tot: 0, rendu: 0, nr: 0, disp: 0 });
  const comptes = new Map(idsPromo.map((id) => [id, vide()]));
  for (const f of duSemestre) {
    for (const id of eleves.get(f)!) {
      const c = comptes.get(id);
      if (!c) continue;
      c.tot++;
      const etat: EtatRendu = estOf(lireRes(f, id));
      if (etat) c[etat]++;
    }
  }
  const moyennes = vide();
  for (const cle of ['tot', 'rendu', 'nr', 'disp'] as const) {
    moyennes[cle] = idsPromo.length ? idsPromo.reduce((s, id) => s + comptes.get(id)![cle], 0) / idsPromo.length : 0;
  }

  // Last level of every student of the promotion per competency, results of absent or exempted students left out.
  const derniersClasse = new Map<string, Map<string, number>>();
  const releves = new Map<string, Releve[]>();
  for (const f of jusquA) {
    for (const id of eleves.get(f)!) {
      if (!dansPromo.has(id)) continue;
      const r = lireRes(f, id);
      const absent = !!(texte(r?.nr) || texte(r?.disp));
      for (const { codes, niveau } of niveauxDeLignes(f, id, NL)) {
        for (const code of codes) {
          if (!absent) {
            if (!derniersClasse.has(code)) derniersClasse.set(code, new Map());
            derniersClasse.get(code)!.set(id, niveau);
          }
          if (id === e.eleveId) {
            if (!releves.has(code)) releves.set(code, []);
            releves.get(code)!.push({ fiche: f, sem: f.semestre, annee: anneeOf(f.semestre), niveau });
          }
        }
      }
    }
  }

  const competences = [...releves].map(([code, liste]): AcquisCompetence => {
    const dernier = liste.at(-1)!.niveau;
    const classe = [...(derniersClasse.get(code)?.values() ?? [])];
    return {
      code,
      comp: e.REF.competences.find((k) => k.code === code),
      releves: liste,
      dernier,
      acquise: dernier >= seuil,
      palier: Math.max(0, ...liste.filter((x) => x.niveau >= seuil).map((x) => x.annee)),
      classe: classe.length >= 2 ? { niveau: Math.floor(classe.reduce((a, b) => a + b, 0) / classe.length + 0.5), eleves: classe.length } : null,
    };
  });

  return { avancement, rendus: comptes.get(e.eleveId) ?? vide(), moyennes, competences, seuil };
}

/** Competencies by bloc in numerical order, then by code with numbers compared as numbers. */
export function parBlocEtCode(competences: AcquisCompetence[]): { bloc: string; competences: AcquisCompetence[] }[] {
  const blocDe = (c: AcquisCompetence) => c.comp?.bloc ?? '';
  const blocs = [...new Set(competences.map(blocDe))].sort((a, b) => (a === '') !== (b === '') ? (a === '' ? 1 : -1) : ecNum(a) - ecNum(b) || a.localeCompare(b));
  return blocs.map((bloc) => ({
    bloc,
    competences: competences.filter((c) => blocDe(c) === bloc).sort((a, b) => comparerCodes(a.code, b.code)),
  }));
}

/** "C2" before "C10": runs of digits compared as numbers. */
export function comparerCodes(a: string, b: string): number {
  return a.localeCompare(b, 'fr', { numeric: true });
}
