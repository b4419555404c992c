// The workbook of an assessment as a table model: sheets of rows of cells, with the merged title,
// the column widths and the row heights. The XLSX and ODS writers both write this one model.
import { estObjet, propre, tableau, texte } from '../commun/objets';
import { classesDisp, nomsPromotions } from '../etablissement/cohortes';
import { lireRes, type EleveFiche } from '../evaluations/eleves';
import { niveauxDe, type ReglagesEchelles } from '../evaluations/echelles';
import { pctOf, pctTxt } from '../evaluations/pourcentage';
import type { Fiche } from '../suivi/fiche-lue';
import { libelleRef } from '../evaluations/lignes';
import { abreger, columns, ligneContexte, rows, type ContexteExport, type LigneExport } from './modele';

export type Valeur = string | number;
export type StyleLigne = 'titre' | 'entete';

export interface Feuille {
  nom: string;
  lignes: Valeur[][];
  /** Cells merged across columns, by row and first column (from 0). */
  fusions: { ligne: number; colonne: number; colonnes: number }[];
  /** Column widths, in characters. */
  largeurs: number[];
  /** Row heights, in points, by row index. */
  hauteurs: Map<number, number>;
  styles: Map<number, StyleLigne>;
}

export interface Classeur { feuilles: Feuille[] }

export const HAUTEUR_ENTETE_PT = 28;

const ENTETE_GRILLE_MAX = 90;
const FORMULATION_GRILLE_MAX = 70;

/**
 * The header of a line in the class grids: every competency of a group keeps its code, each
 * wording shortened on a word to its share of the room.
 */
export function enteteGrille(r: LigneExport): string {
  const parties = r.comp.split('\n').filter(Boolean);
  const plein = parties.join(' / ');
  if (plein.length <= ENTETE_GRILLE_MAX) return plein || r.code;
  if (parties.length < 2) return abreger(plein, ENTETE_GRILLE_MAX);
  const part = Math.floor((ENTETE_GRILLE_MAX - 3 * (parties.length - 1)) / parties.length);
  // Too many to name: the codes alone.
  if (part < 12) return abreger(r.code, ENTETE_GRILLE_MAX);
  return parties.map((p) => abreger(p, part)).join(' / ');
}

function feuille(nom: string): Feuille {
  return { nom, lignes: [], fusions: [], largeurs: [], hauteurs: new Map(), styles: new Map() };
}

/**
 * The sheets: the grid to fill, the class grid (restitutions of an assessment with students:
 * `eleves` given), the competencies, and for restitutions the observations and appreciations.
 */
export function buildXlsx(f: Fiche, ctx: ContexteExport, ECH: ReglagesEchelles | undefined, eleves: EleveFiche[] | null): Classeur {
  const lignes = rows(f, ctx.REF);
  const cols = columns(f, lignes, ctx.critLabel);
  const titre = texte(f.titre);
  const sem = texte(f.semestre);
  const livrables = tableau(f.livrables).filter((x): x is string => typeof x === 'string');

  const evaluation = feuille('Évaluation');
  const e = evaluation.lignes;
  e.push([(titre || 'Évaluation').toUpperCase()]);
  evaluation.fusions.push({ ligne: 0, colonne: 0, colonnes: Math.max(2, cols.length) });
  evaluation.styles.set(0, 'titre');
  e.push([], [ligneContexte(f, ctx)]);
  const etablissement = texte(ctx.ecole.data.etab?.nom).trim();
  if (etablissement) e.push(['Établissement', etablissement]);
  if (texte(f.prof)) e.push(['Enseignant·e', texte(f.prof)]);
  if (texte(f.consignes)) e.push([], ['Consignes / attendus', texte(f.consignes)]);
  e.push([]);
  evaluation.hauteurs.set(e.length, HAUTEUR_ENTETE_PT);
  evaluation.styles.set(e.length, 'entete');
  e.push(cols.map((c) => c.titre));
  for (const r of lignes) {
    e.push(cols.map((c) => (c.cle === 'niv' || c.cle === 'obs' ? '' : c.cle === 'coef' ? r.coef : r[c.cle])));
  }
  e.push([], ['Appréciation générale'], [], []);
  evaluation.largeurs = cols.map((c) => c.largeur + 2);

  const classeur: Classeur = { feuilles: [evaluation] };

  if (eleves && eleves.length) {
    const grille = feuille('Grille classe');
    const g = grille.lignes;
    const niveaux = f.niveaux.length ? f.niveaux : niveauxDe(f.preset, ECH);
    g.push(['Grille classe — ' + (titre || 'Évaluation'), '']);
    grille.styles.set(0, 'titre');
    g.push(['Semestre', sem]);
    g.push([nomsPromotions(f).length > 1 ? 'Promotions' : 'Promotion', classesDisp(ctx.ecole, f)]);
    g.push(['Livrables', livrables.join(' ; ')]);
    g.push([]);
    grille.styles.set(g.length, 'entete');
    g.push(['Élève', ...lignes.map(enteteGrille)]);
    g.push(['', ...lignes.map((r) => abreger(r.lib, FORMULATION_GRILLE_MAX))]);
    for (const s of eleves) {
      const res = lireRes(f, s.id);
      g.push([s.nom, ...lignes.map((r) => pctTxt(pctOf(res, r.key, niveaux.length), niveaux))]);
    }
    g.push([], ['Échelle', ...niveaux]);
    grille.largeurs = [26, ...lignes.map(() => 12)];
    classeur.feuilles.push(grille);
  }

  const competences = feuille('Compétences');
  competences.styles.set(0, 'entete');
  competences.lignes.push(['Bloc', 'Code', 'Compétence', 'EC retenus', 'Semestre']);
  // A single line without a formulation of its own is worded as in the referential.
  for (const r of lignes) competences.lignes.push([r.bloc, r.code, r.lib || (r.op ? '' : libelleRef(ctx.REF, r.code)), r.ec, sem]);
  competences.largeurs = [8, 16, 40, 18, 10];
  classeur.feuilles.push(competences);

  if (eleves && eleves.length) {
    const obs = feuille('Observations et appréciations');
    const o = obs.lignes;
    o.push(['Observations et appréciations — ' + (titre || 'Évaluation')], []);
    obs.styles.set(0, 'titre');
    obs.styles.set(2, 'entete');
    o.push(['Élève', ...lignes.map(enteteGrille), 'Appréciation générale']);
    o.push(['', ...lignes.map((r) => abreger(r.lib, FORMULATION_GRILLE_MAX)), '']);
    for (const s of eleves) {
      const res = lireRes(f, s.id);
      const observations = res && estObjet(res.obs) ? res.obs : {};
      o.push([s.nom, ...lignes.map((r) => texte(propre(observations, r.key))), texte(res?.appr)]);
    }
    obs.largeurs = [26, ...lignes.map(() => 24), 40];
    classeur.feuilles.push(obs);
  }

  return classeur;
}
