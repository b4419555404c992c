import { estObjet } from '../commun/objets';
import type { Promo } from '../etablissement/types';
import { Etat, type Enregistrement, type Preferences } from '../etat/etat';
import { CLES, estEnregistrement, estListe, lire, retirer, type Stockage } from '../etat/stockage';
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
  reparerBrouillon?: (F: Enregistrement) => Enregistrement;
}

/** Reads and migrates every record of the assessment screens, in the order later steps rely on. */
export function charger(stockage: Stockage, options: OptionsChargement = {}): Etat {
  const objet = (cle: string) => lire(stockage, cle, {} as Enregistrement, estEnregistrement);
  const ECH = (options.normaliserEchelles ?? ((x) => x))(objet(CLES.echelles));
  const MOD = (options.normaliserModules ?? ((x) => x))(objet(CLES.modules));

  const lu = lire<Enregistrement | null>(stockage, CLES.data, null, estEnregistrement);
  const DATA = migrateData(
    lu ??
      buildData(
        lire(stockage, CLES.ref, REF_VIDE() as unknown as Enregistrement, estEnregistrement),
        lire(stockage, CLES.supports, SUPPORTS_DEF.slice() as unknown[], estListe),
      ),
  );

  retirer(stockage, CLES.hist);
  const fiches = lire(stockage, CLES.fiches, [] as unknown[], estListe).filter(estObjet);
  const prefsLues = objet(CLES.prefs);
  const PREFS: Preferences = {
    ...prefsLues,
    critLabel: typeof prefsLues.critLabel === 'string' ? prefsLues.critLabel : CRIT_LABEL_DEFAUT,
  };
  const promos = lire(stockage, CLES.promos, [] as unknown[], estListe).filter(estObjet);
  const brouillonLu = lire<Enregistrement | null>(stockage, CLES.draft, null, estEnregistrement);
  const F = (options.reparerBrouillon ?? ((x) => x))(brouillonLu ?? options.brouillonVide?.() ?? {});

  const etat = new Etat(stockage, DATA, promos as unknown as Promo[], fiches, F, PREFS, ECH, MOD, options.horloge);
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

