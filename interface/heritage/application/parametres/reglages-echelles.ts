import { longueurPoints } from '../../../src/commun/texte';
import { estInvisible, LIMITES, NIVEAUX_LIBRES_MAX } from '../etablissement/saisies';
import { lireNiveauxLibres, type ReglagesEchelles } from '../evaluations/echelles';

// Changes made from the panel "Échelles d'évaluation". The default scale stays active: its box
// cannot be unticked, and only an active scale can become the default.

/** Returns false when nothing changed. */
export function activerEchelle(ech: ReglagesEchelles, cle: string, actif: boolean): boolean {
  if (actif) {
    if (ech.actifs.includes(cle)) return false;
    ech.actifs.push(cle);
    return true;
  }
  if (cle === ech.def || !ech.actifs.includes(cle)) return false;
  ech.actifs = ech.actifs.filter((k) => k !== cle);
  return true;
}

export function choisirDefaut(ech: ReglagesEchelles, cle: string): boolean {
  if (!ech.actifs.includes(cle) || ech.def === cle) return false;
  ech.def = cle;
  return true;
}

/** Why custom levels typed as "Niveau 1 / Niveau 2" are refused, or null. */
export function refusNiveauxLibres(texte: string): string | null {
  const niveaux = lireNiveauxLibres(texte) ?? [];
  if (niveaux.length > NIVEAUX_LIBRES_MAX) return `${NIVEAUX_LIBRES_MAX} niveaux au plus (ici ${niveaux.length}) : les niveaux ne sont pas changés.`;
  const long = niveaux.find((n) => longueurPoints(n) > LIMITES.niveauLibre);
  if (long) return `Un niveau compte ${LIMITES.niveauLibre} caractères au plus (« ${long.slice(0, 20)}… ») : les niveaux ne sont pas changés.`;
  if (niveaux.some(estInvisible)) return "Un niveau n'a que des caractères invisibles : les niveaux ne sont pas changés.";
  return null;
}

/** The custom levels from "Niveau 1 / Niveau 2"; a text with no level left, or refused, changes nothing. */
export function fixerNiveauxLibres(ech: ReglagesEchelles, texte: string): boolean {
  const niveaux = lireNiveauxLibres(texte);
  if (!niveaux || refusNiveauxLibres(texte)) return false;
  ech.libre = niveaux;
  return true;
}
