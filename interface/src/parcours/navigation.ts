// The pure rules of a tour: which step comes next, chapters, seen tours, where the bubble goes.
import type { Etape, IdParcours, Indicateurs, Parcours } from './types';

export const ORDRE_PARCOURS: readonly IdParcours[] = ['prise-en-main', 'eleves', 'niveaux'];

export function lireVus(texte: string | undefined): IdParcours[] {
  try {
    const v = JSON.parse(texte ?? '') as unknown;
    const vus = typeof v === 'object' && v !== null && Array.isArray((v as { vus?: unknown }).vus) ? (v as { vus: unknown[] }).vus : [];
    return ORDRE_PARCOURS.filter((id) => vus.includes(id));
  } catch {
    return [];
  }
}

export function ecrireVus(vus: readonly IdParcours[], ajout: IdParcours): string {
  return JSON.stringify({ vus: ORDRE_PARCOURS.filter((id) => id === ajout || vus.includes(id)) });
}

export function estFaite(e: Etape, i: Indicateurs, atteinte: boolean): boolean {
  return (e.groupeFait?.(i) ?? false) || atteinte;
}

/** From k, the first step not done, never past the last; null past the end. */
export function etapeSuivante(p: Parcours, k: number, faite: (k: number) => boolean): number | null {
  if (k >= p.etapes.length) return null;
  let j = k;
  while (j < p.etapes.length - 1 && faite(j)) j++;
  return j;
}

/** "Précédent": from the step before, back over done steps while above the first. */
export function etapePrecedente(k: number, faite: (k: number) => boolean): number {
  let j = Math.max(0, k - 1);
  while (j > 0 && faite(j)) j--;
  return j;
}

const numero = (titre: string): number | null => {
  const m = /^(\d+)\./.exec(titre);
  return m ? Number(m[1]) : null;
};

export type EtatChapitre = 'fait' | 'actif' | 'a-venir';

/** The chapters' states at step k. */
export function chapitres(p: Parcours, k: number): EtatChapitre[] {
  const dernier = k === p.etapes.length - 1;
  let n: number | null = null;
  for (let j = k; j < p.etapes.length && n === null; j++) n = numero(p.etapes[j]!.titre);
  const courant = (n ?? p.chapitres.length + 1) - 1;
  return p.chapitres.map((_, c) => (dernier || c < courant ? 'fait' : c === courant && k > 0 ? 'actif' : 'a-venir'));
}

export interface Rect { x: number; y: number; l: number; h: number }

/** 4t³, then 1 − (−2t + 2)³ / 2. */
export function glissement(t: number): number {
  return t < 0.5 ? 4 * t * t * t : 1 - Math.pow(-2 * t + 2, 3) / 2;
}

export interface Placement { x: number; y: number; cote: 'centre' | 'coin' | 'dessous' | 'dessus' }

/** Where the bubble of size (l, h) goes in a window (L, H) whose bottom `pied` px the footer takes. */
export function placerBulle(zone: Rect | null, l: number, h: number, L: number, H: number, pied: number, prioriteDialogue: boolean): Placement {
  const coin: Placement = { x: L - 12 - l, y: H - pied - 12 - h, cote: 'coin' };
  if (!zone) return prioriteDialogue ? coin : { x: (L - l) / 2, y: (H - pied - h) / 2, cote: 'centre' };
  if (prioriteDialogue || (zone.l * zone.h) / (L * H) > 0.55) return coin;
  const x = Math.min(Math.max(12, zone.x + zone.l / 2 - l / 2), L - 12 - l);
  if (zone.y + zone.h + 12 + h + 24 <= H - pied) return { x, y: zone.y + zone.h + 12, cote: 'dessous' };
  if (zone.y - 12 - h - 24 >= 0) return { x, y: zone.y - 12 - h, cote: 'dessus' };
  return coin;
}
