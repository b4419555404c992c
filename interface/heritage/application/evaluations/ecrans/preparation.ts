import { ECHELLE_RETIREE, echelle, echelleDefaut, niveauxDe, type ReglagesEchelles } from '../echelles';
import { promoElevesOf } from '../eleves';
import type { Fiche } from '../fiche';
import { syncItemEcs } from '../lignes';
import { garderDuSemestre } from '../rattachement';
import type { Assistant } from './assistant';

// What every refresh of the form brings in line before it is drawn; the draft is written when that changed it.

/** The assessment's scale: the default when missing or retired, its levels copied when missing. */
export function echelleDeFiche(F: Fiche, ech: ReglagesEchelles): boolean {
  const avant = JSON.stringify([F.preset, F.niveaux, F.opts]);
  if (!F.preset || !echelle(F.preset) || F.preset === ECHELLE_RETIREE) {
    F.preset = echelleDefaut(ech);
    F.niveaux = niveauxDe(F.preset, ech);
  }
  if (!Array.isArray(F.niveaux) || F.niveaux.length === 0) F.niveaux = niveauxDe(F.preset, ech);
  F.opts = { ...F.opts, obs: true, coef: F.preset === 'note' };
  return JSON.stringify([F.preset, F.niveaux, F.opts]) !== avant;
}

/** Chosen students no longer among the promotions' leave the choice; an older single choice is folded in. */
function elevesChoisis(F: Fiche, a: Assistant): boolean {
  if (!a.moduleEleves || a.etape !== 1) return false;
  const avant = JSON.stringify([F.eleveIds, F.eleveId]);
  const presents = new Set(promoElevesOf(F, a.etat.promos).map((e) => e.id));
  const choix = Array.isArray(F.eleveIds) ? F.eleveIds : typeof F.eleveId === 'string' && F.eleveId ? [F.eleveId] : [];
  F.eleveIds = choix.filter((id) => presents.has(id));
  delete F.eleveId;
  return JSON.stringify([F.eleveIds, F.eleveId]) !== avant;
}

/** Says whether it changed the draft. */
export function preparerFormulaire(a: Assistant): boolean {
  return a.etat.brouillon.modifierSi(() => {
    const F = a.F;
    let change = false;
    if (a.etape === 1) {
      const avant = JSON.stringify([F.ues, F.ecCodes]);
      garderDuSemestre(F, a.etat.REF);
      change = JSON.stringify([F.ues, F.ecCodes]) !== avant;
      if (change) syncItemEcs(F, a.etat.REF);
    }
    change = echelleDeFiche(F, a.etat.ECH as ReglagesEchelles) || change;
    return elevesChoisis(F, a) || change;
  });
}
