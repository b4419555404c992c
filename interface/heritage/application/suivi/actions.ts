// The follow-up actions and step edits of the list. They change the stored record of a saved
// assessment; the caller then copies the touched fields into the draft when it has the same id.
import { copieProfonde, estObjet, propre, texte, versDict } from '../commun/objets';
import type { Fiche } from './fiche-lue';
import { rendusManquants, suiviOf, type ContexteSuivi, type Suivi } from './statut';

/** A stored record of "dnmade.fiches", as the list holds it. */
export type Stocke = Record<string, unknown>;

export type DateSuivi = 'distrib' | 'rendu' | 'evalDebut' | 'evalue' | 'restitue';
export type DatePrevue = 'distribPrev' | 'renduPrev';

/** The fields of the follow-up that the draft takes from the saved record after an action. */
export const CHAMPS_SUIVI = ['suivi', 'restit', 'annulee'] as const;

function suiviStocke(f: Stocke, aujourdhui: string): Suivi {
  return suiviOf(f as Fiche, aujourdhui);
}

/** A follow-up date set, or removed when empty; finishing also records how it was assessed. */
export function fixerDateSuivi(f: Stocke, cle: DateSuivi, valeur: string, ctx: ContexteSuivi): void {
  const s = suiviStocke(f, ctx.aujourdhui);
  if (valeur) {
    s[cle] = valeur;
    if (cle === 'evalue' && !s.mode) s.mode = ctx.eleves ? 'orvel' : 'main';
  } else {
    delete s[cle];
    if (cle === 'evalue') delete s.mode;
  }
}

/** A planned date set or removed; editing the planned hand-in drops the older deadline. */
export function fixerDatePrevue(f: Stocke, cle: DatePrevue, valeur: string): void {
  if (valeur) f[cle] = valeur;
  else delete f[cle];
  if (cle === 'renduPrev' && estObjet(f.suivi)) delete f.suivi.butoir;
}

/** "Terminer": refused (false) while a student has no hand-in state. */
export function terminer(f: Stocke, vue: Fiche, ctx: ContexteSuivi): boolean {
  if (rendusManquants(vue, ctx) > 0) return false;
  const s = suiviStocke(f, ctx.aujourdhui);
  s.evalue = ctx.aujourdhui;
  s.mode = ctx.eleves ? 'orvel' : 'main';
  return true;
}

export function rouvrir(f: Stocke, aujourdhui: string): void {
  const s = suiviStocke(f, aujourdhui);
  delete s.evalue;
  delete s.mode;
}

/** Marks the promotion returned today, or removes its mark. */
export function basculerRestitution(f: Stocke, promo: string, aujourdhui: string): void {
  // Promotion names are data: the marks live in a map without prototype.
  const restit = versDict<string>(f.restit);
  f.restit = restit;
  if (texte(propre(restit, promo))) delete restit[promo];
  else restit[promo] = aujourdhui;
}

export function annuler(f: Stocke, aujourdhui: string): void {
  f.annulee = aujourdhui;
}

export function retablir(f: Stocke): void {
  delete f.annulee;
}

/** The exported blank grid dates the first export only; returns whether the record changed. */
export function marquerExporte(f: Stocke, aujourdhui: string): boolean {
  const s = suiviStocke(f, aujourdhui);
  if (s.exporte) return false;
  s.exporte = aujourdhui;
  return true;
}

/** Copies fields of the saved record into the draft when it is the same assessment; true when it was. */
export function reporterDansBrouillon(f: Stocke, F: Stocke, champs: readonly string[]): boolean {
  if (!F || texte(F.id) !== texte(f.id)) return false;
  for (const c of champs) {
    if (f[c] === undefined) delete F[c];
    else F[c] = copieProfonde(f[c]);
  }
  return true;
}

/**
 * The copy that "Dupliquer" makes: a new id, " (copie)" in the title, dated today, without planned
 * dates; results, other dates, restitutions and cancellation come along as they are.
 */
export function dupliquer(f: Stocke, id: string, aujourdhui: string): Stocke {
  const copie = copieProfonde(f);
  copie.id = id;
  copie.titre = texte(copie.titre) + ' (copie)';
  copie.date = aujourdhui;
  delete copie.distribPrev;
  delete copie.renduPrev;
  if (estObjet(copie.suivi)) copie.suivi.saisie = aujourdhui;
  return copie;
}
