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

/** The custom levels from "Niveau 1 / Niveau 2"; a text with no level left changes nothing. */
export function fixerNiveauxLibres(ech: ReglagesEchelles, texte: string): boolean {
  const niveaux = lireNiveauxLibres(texte);
  if (!niveaux) return false;
  ech.libre = niveaux;
  return true;
}
