// The sheets of a word-processing export, described once for both formats: the texts, the table
// with its widths in twips, and the gauge images shared by every line that shows the same gauge.
import { estObjet, propre, texte } from '../commun/objets';
import { lireRes, type EleveFiche } from '../evaluations/eleves';
import { niveauxDe, type ReglagesEchelles } from '../evaluations/echelles';
import { pctBounds, pctOf } from '../evaluations/pourcentage';
import type { Fiche } from '../suivi/fiche-lue';
import { gaugePng } from './jauge';
import { columns, ligneContexte, ligneEnseignant, rows, type CleColonne, type ContexteExport } from './modele';

export const LARGEUR_FEUILLE = 10500;
export const HAUTEUR_JAUGE = 280;
export const TITRE_CONSIGNES = 'Consignes et attendus';
export const TITRE_COMPETENCES = 'Compétences évaluées';
export const TITRE_APPRECIATION = 'Appréciation générale';
export const AUCUNE_COMPETENCE = 'Aucune compétence sélectionnée.';
export const NOTE_LECTURE =
  "Niveau d'acquisition : griser la jauge de gauche à droite jusqu'au point atteint, en suivant les niveaux indiqués au-dessus ; " +
  'dans la zone du premier niveau, ne rien griser, dans celle du dernier, griser jusqu\'au bout.';

export interface ImageJauge {
  /** "g1.png", in order of first use. */
  fichier: string;
  /** "rIdG1". */
  relation: string;
  octets: Uint8Array;
}

export type CelluleDoc =
  | { sorte: 'texte'; texte: string; gras: boolean }
  | { sorte: 'obs'; texte: string }
  | { sorte: 'jauge'; image: ImageJauge };

export interface ColonneDoc { cle: CleColonne; titre: string; twips: number }

export interface FeuilleDoc {
  diplome: string;
  titre: string;
  contexte: string;
  enseignant: string;
  consignes: string;
  /** One array of cells per export row, in column order. */
  lignes: CelluleDoc[][];
  appreciation: string;
}

export interface DocumentTexte {
  colonnes: ColonneDoc[];
  /** Width of the gauges and of the level-label strip. */
  W: number;
  /** The level-label strip: one cell per level. */
  bandes: { label: string; twips: number }[];
  feuilles: FeuilleDoc[];
  images: ImageJauge[];
}

const arrondi = (x: number) => Math.floor(x + 0.5);

/** Column widths in twips from the relative widths, halves rounded upward. */
export function largeursTwips(largeurs: number[]): number[] {
  const somme = largeurs.reduce((a, b) => a + b, 0);
  return largeurs.map((l) => arrondi((LARGEUR_FEUILLE * l) / somme));
}

export function bandesNiveaux(niveaux: string[], W: number): { label: string; twips: number }[] {
  const t = pctBounds(niveaux.length);
  return niveaux.map((label, i) => ({ label, twips: Math.max(80, arrondi((W * (t[i + 1]! - t[i]!)) / 100)) }));
}

/**
 * The sheets of the document: one per student for restitutions (`eleves` given), else one blank
 * sheet. Reads the record without changing it.
 */
export function documentTexte(f: Fiche, ctx: ContexteExport, ECH: ReglagesEchelles | undefined, eleves: EleveFiche[] | null): DocumentTexte {
  const lignes = rows(f, ctx.REF);
  const cols = columns(f, lignes, ctx.critLabel);
  const twips = largeursTwips(cols.map((c) => c.largeur));
  const colonnes = cols.map((c, i) => ({ cle: c.cle, titre: c.titre, twips: twips[i]! }));
  const W = (colonnes.find((c) => c.cle === 'niv')?.twips ?? 0) - 200;
  const niveaux = f.niveaux.length ? f.niveaux : niveauxDe(f.preset, ECH);
  const N = niveaux.length;

  const images: ImageJauge[] = [];
  const parPosition = new Map<string, ImageJauge>();
  const image = (p: number | null): ImageJauge => {
    const cle = `${p ?? 'vide'}|${W}`;
    let img = parPosition.get(cle);
    if (!img) {
      const rang = images.length + 1;
      img = { fichier: `g${rang}.png`, relation: `rIdG${rang}`, octets: gaugePng(p, W, N) };
      parPosition.set(cle, img);
      images.push(img);
    }
    return img;
  };

  const feuille = (eleve: EleveFiche | null): FeuilleDoc => {
    const res = eleve ? lireRes(f, eleve.id) : undefined;
    return {
      diplome: ctx.REF.meta.diplome,
      titre: texte(f.titre) || 'Évaluation',
      contexte: ligneContexte(f, ctx),
      enseignant: ligneEnseignant(f, eleve?.nom),
      consignes: texte(f.consignes),
      lignes: lignes.map((r) =>
        colonnes.map((c): CelluleDoc => {
          if (c.cle === 'niv') return { sorte: 'jauge', image: image(res ? pctOf(res, r.key, N) : null) };
          if (c.cle === 'obs') return { sorte: 'obs', texte: res && estObjet(res.obs) ? texte(propre(res.obs, r.key)) : '' };
          if (c.cle === 'coef') return { sorte: 'texte', texte: String(r.coef), gras: false };
          return { sorte: 'texte', texte: r[c.cle], gras: c.cle === 'lib' && r.op };
        }),
      ),
      appreciation: res ? texte(res.appr) : '',
    };
  };

  // Restitutions of an assessment without students still give the sheet to fill, never an empty file.
  const feuilles = eleves?.length ? eleves.map(feuille) : [feuille(null)];
  return { colonnes, W, bandes: bandesNiveaux(niveaux, W), feuilles, images };
}

/** Text lines of a paragraph: any line break, CR included, starts a new line. */
export function lignesTexte(s: string): string[] {
  return s.split(/\r\n|\r|\n/);
}
