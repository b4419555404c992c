import { estObjet } from '../commun/objets';
import type { Promo } from '../etablissement/types';
import { Etat, type Enregistrement, type Preferences } from '../etat/etat';
import { uid } from '../etat/identifiants';
import { EnregistreDiffere } from '../etat/enregistre';
import { CLES, ecrire, estEnregistrement, estListe, lire, retirer, type Lecture, type Stockage } from '../etat/stockage';
import { REF_VIDE, SUPPORTS_DEF, buildData } from './construction';
import { migrateData } from './migration';
import { migPromoCohorte } from './promotions';

export const CRIT_LABEL_DEFAUT = 'Compétence opérationnelle';

export interface OptionsChargement {
  horloge?: () => Date;
  /** Settings normalisations (scales, modules) and the draft's repairs, owned by their own modules. */
  normaliserEchelles?: (lu: Enregistrement) => Enregistrement;
  normaliserModules?: (lu: Enregistrement) => Enregistrement;
  brouillonVide?: () => Enregistrement;
  /**
   * The saved assessments, by far the largest record, read at their first use rather than now: the
   * screens paint their first frame without them, then read them (`etat.evaluations.lire()`).
   */
  evaluationsDifferees?: boolean;
  reparerBrouillon?: (F: Enregistrement) => Enregistrement;
}

/** Reads and migrates every record of the assessment screens, in the order later steps rely on. */
export function charger(stockage: Stockage, options: OptionsChargement = {}): Etat {
  const lecture: Lecture = { maintenant: options.horloge ?? (() => new Date()), misesDeCote: [] };
  const objet = (cle: string) => lire(stockage, cle, {} as Enregistrement, estEnregistrement, lecture);
  const ECH = (options.normaliserEchelles ?? ((x) => x))(objet(CLES.echelles));
  const MOD = (options.normaliserModules ?? ((x) => x))(objet(CLES.modules));

  const lu = lire<Enregistrement | null>(stockage, CLES.data, null, estEnregistrement, lecture);
  const DATA = migrateData(
    lu ??
      buildData(
        lire(stockage, CLES.ref, REF_VIDE() as unknown as Enregistrement, estEnregistrement, lecture),
        lire(stockage, CLES.supports, SUPPORTS_DEF.slice() as unknown[], estListe, lecture),
      ),
  );

  retirer(stockage, CLES.hist);
  let etat: Etat | undefined;
  // Read ids are told apart as soon as the list is read, and stored at once.
  const fiches = new EnregistreDiffere<Enregistrement[]>(
    () => lire(stockage, CLES.fiches, [] as unknown[], estListe, lecture).filter(estObjet),
    (valeur) => ecrire(stockage, CLES.fiches, valeur),
    (liste) => {
      const change = distinguerIds(liste);
      if (etat && !brouillonStocke) brouillonDistinct(etat, liste);
      return change;
    },
  );
  if (!options.evaluationsDifferees) fiches.lire();
  const prefsLues = objet(CLES.prefs);
  const PREFS: Preferences = {
    ...prefsLues,
    critLabel: typeof prefsLues.critLabel === 'string' ? prefsLues.critLabel : CRIT_LABEL_DEFAUT,
  };
  const promos = lire(stockage, CLES.promos, [] as unknown[], estListe, lecture).filter(estObjet);
  const brouillonLu = lire<Enregistrement | null>(stockage, CLES.draft, null, estEnregistrement, lecture);
  // An empty draft is begun anew (brancherFiches), as when none is stored.
  const brouillonStocke = brouillonLu !== null && Object.keys(brouillonLu).length > 0;
  const F = (options.reparerBrouillon ?? ((x) => x))(brouillonLu ?? options.brouillonVide?.() ?? {});

  etat = new Etat(stockage, DATA, promos as unknown as Promo[], fiches, F, PREFS, ECH, MOD, options.horloge);
  etat.misesDeCote = lecture.misesDeCote;
  // Stored at once, so that an action started on the record reaches it from now on.
  etat.promotions.modifierSi((p) => distinguerIds(p as unknown as Enregistrement[]));
  migrerPromotions(etat);
  // The version that governs the draft depends on its promotion: project once everything is read.
  etat.computeREF();
  return etat;
}

/**
 * Promotions of earlier layouts are brought up to date once, and stored at once when that changed
 * them: the student ids drawn for a legacy list must be the same at the next start.
 */
function migrerPromotions(etat: Etat): void {
  const annee = etat.anneeCourante();
  etat.promotions.modifierSi((promos) => {
    let change = false;
    for (const p of promos) {
      const avant = JSON.stringify(p);
      migPromoCohorte(etat.DATA, p as unknown as Enregistrement, annee);
      if (JSON.stringify(p) !== avant) change = true;
    }
    return change;
  });
}


/**
 * A draft begun at a start that found none stored, before the saved assessments were read, could not
 * be checked against them: one that holds a saved assessment's id gets another, lest saving it replace
 * that assessment. Any action that makes a saved assessment the draft reads them first, so until they
 * are read the draft is that blank one.
 */
function brouillonDistinct(etat: Etat, fiches: Enregistrement[]): void {
  const id = etat.F.id;
  if (typeof id !== 'string' || !fiches.some((f) => f.id === id)) return;
  etat.brouillon.modifier((F) => {
    F.id = uid((x) => fiches.some((f) => f.id === x));
  });
}

/** Records of one list that share an id (a merge, a hand-edited file): the later ones get new ids. */
export function distinguerIds(liste: Enregistrement[]): boolean {
  const vus = new Set<unknown>();
  let change = false;
  for (const r of liste) {
    if (typeof r.id === 'string' && r.id !== '' && vus.has(r.id)) {
      r.id = uid((id) => vus.has(id) || liste.some((x) => x.id === id));
      change = true;
    }
    vus.add(r.id);
  }
  return change;
}
