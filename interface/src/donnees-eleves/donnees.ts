// The records the student-data panel reads and rewrites, read leniently from an entry map: what is
// not of the expected shape is skipped, never fatal.
import { estObjet, lireJson } from '../commun/json';
import { lirePartage } from '../commun/lecture-partagee';
import { cleExemple } from '../exemple/retrait';
import { entreesDe, type Entrees } from '../stockage/entrees';

export type Objet = Record<string, unknown>;

export const clePromos = 'dnmade.promos';
export const cleFiches = 'dnmade.fiches';
export const cleBrouillon = 'dnmade.draft';
export const cleModules = 'dnmade.modules';
export const cleDonneesEcole = 'dnmade.data';
export { cleExemple } from '../exemple/retrait';

export const prefixeAnonyme = 'Élève anonyme ';
export const prefixeLibre = 'libre';

/** The parsed records; changes made to them are written back by `modifierCarte`. */
export interface Donnees {
  promos?: unknown[];
  fiches?: unknown[];
  brouillon?: Objet;
}

/**
 * The records named in `membres`, each parsed by `lire` (by default a copy of its own, free to change).
 * The others stay undefined.
 */
export function lireDonnees(
  entrees: Entrees,
  lire: (cle: string) => unknown = (cle) => lireJson(entrees[cle]),
  membres: readonly (keyof Donnees)[] = ['promos', 'fiches', 'brouillon'],
): Donnees {
  const promos = membres.includes('promos') ? lire(clePromos) : undefined;
  const fiches = membres.includes('fiches') ? lire(cleFiches) : undefined;
  const brouillon = membres.includes('brouillon') ? lire(cleBrouillon) : undefined;
  return {
    promos: Array.isArray(promos) ? promos : undefined,
    fiches: Array.isArray(fiches) ? fiches : undefined,
    brouillon: estObjet(brouillon) ? brouillon : undefined,
  };
}

/** `lireDonnees` through the shared reader, each text parsed once for every view: for views that only read. */
export const lireDonneesPartagees = (entrees: Entrees, membres?: readonly (keyof Donnees)[]): Donnees =>
  lireDonnees(entrees, (cle) => lirePartage(cle, entrees[cle]), membres);

export function promotions(d: Donnees): Objet[] {
  return (d.promos ?? []).filter(estObjet);
}

/** The saved assessments, then the one being composed. */
export function evaluations(d: Donnees): Objet[] {
  return [...(d.fiches ?? []).filter(estObjet), ...(d.brouillon ? [d.brouillon] : [])];
}

export const texte = (v: unknown): string => (typeof v === 'string' ? v : '');

/** The students of a promotion's list that carry a non-empty id and a name. */
export function elevesListes(promo: Objet): (Objet & { id: string; nom: string })[] {
  const liste = Array.isArray(promo.liste) ? promo.liste : [];
  return liste.filter(
    (s): s is Objet & { id: string; nom: string } => estObjet(s) && typeof s.id === 'string' && s.id !== '' && typeof s.nom === 'string',
  );
}

export const estAnonyme = (nom: string) => nom.startsWith(prefixeAnonyme);

/** The non-empty trimmed lines of a free list: their positions number the "libre" results. */
export function lignesListeLibre(eleves: unknown): string[] {
  return texte(eleves)
    .split(/\r?\n/)
    .map((l) => l.trim())
    .filter(Boolean);
}

export function diplomes(entrees: Entrees): Objet[] {
  const data = lireJson(entrees[cleDonneesEcole]);
  return estObjet(data) && Array.isArray(data.diplomes) ? data.diplomes.filter(estObjet) : [];
}

function ecrire(entrees: Entrees, d: Donnees, avant: Record<keyof Donnees, string | undefined>): void {
  const cles: [keyof Donnees, string][] = [['promos', clePromos], ['fiches', cleFiches], ['brouillon', cleBrouillon]];
  for (const [membre, cle] of cles) {
    const valeur = d[membre];
    if (valeur === undefined) continue;
    const apres = JSON.stringify(valeur);
    if (apres !== avant[membre]) entrees[cle] = apres;
  }
}

/**
 * A changed copy of the map: `changer` works on the parsed records (`principale` true) and then on
 * each example snapshot, so that removing the example data later cannot bring back what was changed.
 * Records `changer` leaves as they were keep their text.
 */
export function modifierCarte(entrees: Entrees, changer: (d: Donnees, principale: boolean) => void): Entrees {
  const copie = entreesDe(Object.entries(entrees));
  const appliquer = (carte: Entrees, principale: boolean) => {
    const d = lireDonnees(carte);
    const avant = { promos: JSON.stringify(d.promos), fiches: JSON.stringify(d.fiches), brouillon: JSON.stringify(d.brouillon) };
    changer(d, principale);
    ecrire(carte, d, avant);
  };
  appliquer(copie, true);

  const exemple = lireJson(copie[cleExemple]);
  if (estObjet(exemple)) {
    let change = false;
    for (const moment of ['avant', 'apres'] as const) {
      const instantane = exemple[moment];
      if (!estObjet(instantane)) continue;
      const carte = entreesDe(Object.entries(instantane).filter((p): p is [string, string] => typeof p[1] === 'string'));
      const texteAvant = JSON.stringify(carte);
      appliquer(carte, false);
      if (JSON.stringify(carte) === texteAvant) continue;
      for (const cle of Object.keys(carte)) instantane[cle] = carte[cle];
      change = true;
    }
    if (change) copie[cleExemple] = JSON.stringify(exemple);
  }
  return copie;
}
