import { jsonCanonique } from '../../../src/commun/json-canonique';
import { aujourdhuiISO } from '../commun/dates';
import { copieProfonde, estObjet, tableau, texte } from '../commun/objets';
import { moiNom } from '../etablissement/service';
import type { Etat } from '../etat/etat';
import type { ReglagesEchelles } from './echelles';
import { ficheVierge, reparerFiche, type Fiche } from './fiche';
import { semSuggere } from './calendrier';
import { syncItemEcs } from './lignes';
import { cleanOps } from './regroupements';

// The current assessment in the state container, and its saving into "Mes évaluations".

export function ficheCourante(etat: Etat): Fiche {
  return etat.F as Fiche;
}

const ech = (etat: Etat) => etat.ECH as ReglagesEchelles;

/** An id used by no saved assessment and not by the draft. */
function idLibre(etat: Etat) {
  return (id: string) => id === texte(etat.F.id) || etat.fiches.some((f) => f.id === id);
}

/** The draft read at start, repaired; a start without draft begins a blank assessment in S1. */
export function brancherFiches(etat: Etat): void {
  etat.brouillon.initialiser(estObjet(etat.F) && Object.keys(etat.F).length
    ? reparerFiche(etat.F, ech(etat))
    // Saved assessments not read yet are not read for this: the load checks the id once they are.
    : ficheVierge({ semestre: 'S1', ech: ech(etat), aujourdhui: etat.aujourdhui(), enUsage: etat.evaluations.lu ? idLibre(etat) : undefined }));
  // A referential save keeps every line, also those whose competency left the projection.
  etat.alignerBrouillon = (F, REF) => {
    cleanOps(F as Fiche);
    syncItemEcs(F as Fiche, REF);
  };
  etat.computeREF();
  syncItemEcs(ficheCourante(etat), etat.REF);
}

/** Whether a saved assessment has the current one's id. */
export function estEnregistree(etat: Etat): boolean {
  const id = ficheCourante(etat).id;
  return etat.fiches.some((f) => f.id === id);
}

/** A blank assessment, its semester suggested by the previous one's promotions and dates. */
export function nouvelleFiche(etat: Etat): Fiche {
  const semestre = semSuggere(etat.ecole(), ficheCourante(etat)) ?? 'S1';
  const f = ficheVierge({ semestre, ech: ech(etat), aujourdhui: etat.aujourdhui(), enUsage: idLibre(etat) });
  const moi = moiNom(etat.DATA);
  if (moi) {
    f.profs = [moi];
    f.prof = moi;
  }
  etat.brouillon.remplacer(f);
  etat.computeREF();
  return f;
}

/**
 * Copies the current assessment into the saved list, in place when it is there, else at the front.
 * Returns true for an update.
 */
export function saveFiche(etat: Etat): boolean {
  const F = ficheCourante(etat);
  etat.brouillon.modifier(() => {
    if (!estObjet(F.suivi)) F.suivi = {};
    if (!texte(F.suivi.saisie)) F.suivi.saisie = F.date || aujourdhuiISO(etat.aujourdhui());
    if (!F.refV) {
      const v = etat.versionDuBrouillon(etat.DATA);
      if (v) F.refV = v.id;
    }
  });
  const copie = copieProfonde(F) as unknown as Record<string, unknown>;
  return etat.evaluations.modifier((fiches) => {
    const i = fiches.findIndex((f) => f.id === F.id);
    if (i >= 0) fiches[i] = copie;
    else fiches.unshift(copie);
    return i >= 0;
  });
}

/** A saved assessment becomes the current one, as a repaired copy; its promotion's mention becomes active. */
export function ouvrirFiche(etat: Etat, id: string): Fiche | null {
  const enregistree = etat.fiches.find((f) => f.id === id);
  if (!enregistree) return null;
  const F = reparerFiche(copieProfonde(enregistree), ech(etat));
  const p = etat.promos.find((x) => x.id === F.promoId) ?? etat.promos.find((x) => F.classes.includes(x.nom));
  rendreCourante(etat, F, p?.diplomeId, (F) => syncItemEcs(F, etat.REF));
  return F;
}

/**
 * An assessment becomes the draft. When its promotion belongs to another known mention, that mention
 * becomes active, which aligns the draft; else the draft is projected again and `aligner`ed.
 */
export function rendreCourante(etat: Etat, F: Fiche, diplomeId: string | undefined, aligner?: (F: Fiche) => void): void {
  etat.brouillon.remplacer(F);
  if (diplomeId && diplomeId !== etat.DATA.activeDiplome && etat.DATA.diplomes.some((d) => d.id === diplomeId)) {
    etat.donnees.modifier((DATA) => {
      DATA.activeDiplome = diplomeId;
    }, { repeindre: false });
  } else {
    etat.computeREF();
    if (aligner) etat.brouillon.modifier(() => aligner(F));
  }
}

/** An assessment as the wizard would show it, as a canonical text: reopening a record changes nothing in it. */
function texteComparable(etat: Etat, f: Record<string, unknown>): string {
  const copie = reparerFiche(copieProfonde(f), ech(etat));
  etat.alignerBrouillon(copie, etat.REF);
  return jsonCanonique(copie);
}

/**
 * Whether replacing the draft would drop something the teacher typed: what its saved record does
 * not hold, or, never saved, anything beyond a blank assessment.
 */
export function modificationsNonEnregistrees(etat: Etat): boolean {
  const F = ficheCourante(etat);
  const enregistree = etat.fiches.find((f) => f.id === F.id);
  if (enregistree) return texteComparable(etat, F) !== texteComparable(etat, enregistree);
  const resultats = estObjet(F.res) ? Object.keys(F.res).length : 0;
  return Boolean(texte(F.titre).trim() || texte(F.consignes).trim() || texte(F.promoId))
    || [F.items, F.ops, F.livrables, F.classes].some((l) => tableau(l).length > 0)
    || resultats > 0;
}
