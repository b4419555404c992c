import { aujourdhuiISO } from '../commun/dates';
import { dict } from '../commun/objets';
import { estOf, estRempli, hasSaisie, resOf, type EtatRendu } from './eleves';
import type { Fiche } from './fiche';
import { pctLvl } from './pourcentage';

// Writing one student's results into the assessment; the caller writes the draft and repaints.

export const MSG_EFFACES = "Niveaux, observations et appréciation de l'élève effacés.";
export const MSG_RESTE_RENDU = 'Des niveaux sont saisis pour cet élève : il reste « Rendu ».';

/** Stores a gauge position (or clears it); says whether the student was absent before. */
export function setPct(f: Fiche, eleveId: string, cle: string, p: number | null, aujourdhui: Date): { etaitAbsent: boolean } {
  const r = resOf(f, eleveId);
  if (!r.p) r.p = dict();
  const avant = estOf(r);
  if (p === null) {
    delete r.n[cle];
    delete r.p[cle];
    return { etaitAbsent: false };
  }
  const pos = Math.min(100, Math.max(0, Math.round(p)));
  // Level and position are always written together.
  r.n[cle] = pctLvl(pos, f.niveaux.length);
  r.p[cle] = pos;
  if (!r.rendu) {
    // A level entered means the work was handed in.
    delete r.nr;
    delete r.disp;
    r.rendu = aujourdhuiISO(aujourdhui);
  }
  return { etaitAbsent: avant === 'nr' || avant === 'disp' };
}

/** Sets the hand-in state; "Non rendu" and "Dispensé" erase the student's results. Returns the message to show, if any. */
export function setEst(f: Fiche, eleveId: string, etat: EtatRendu, aujourdhui: Date): string | null {
  const r = resOf(f, eleveId);
  const avaitContenu =
    hasSaisie(r) || Object.values(r.obs).some((o) => typeof o === 'string' && o !== '') || r.appr !== '';
  delete r.nr;
  delete r.disp;
  delete r.rendu;
  const jour = aujourdhuiISO(aujourdhui);
  if (etat === 'rendu') r.rendu = jour;
  else if (etat === 'nr' || etat === 'disp') {
    r[etat] = jour;
    r.n = dict();
    r.p = dict();
    r.obs = dict();
    r.appr = '';
    return avaitContenu ? MSG_EFFACES : null;
  } else if (hasSaisie(r)) {
    r.rendu = jour;
    return MSG_RESTE_RENDU;
  }
  return null;
}

export function setRestitue(f: Fiche, eleveId: string, restitue: boolean, aujourdhui: Date): void {
  const r = resOf(f, eleveId);
  if (restitue) r.rest = aujourdhuiISO(aujourdhui);
  else delete r.rest;
}

export function setObservation(f: Fiche, eleveId: string, cle: string, texte: string): void {
  resOf(f, eleveId).obs[cle] = texte;
}

export function setAppreciation(f: Fiche, eleveId: string, texte: string): void {
  resOf(f, eleveId).appr = texte;
}

/** Whether any student has a level entered: the scale can no longer change. */
export function niveauxSaisis(f: Fiche): boolean {
  return Object.values(f.res ?? {}).some((r) => r && typeof r === 'object' && Object.keys(r.n ?? {}).some((k) => estRempli(r, k)));
}
