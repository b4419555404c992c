// Erasing students from the records: from promotion lists, from assessment results and choices,
// and for one student also their name in the lists typed by hand.
import { estObjet } from '../commun/json';
import { normaliserComparaison } from '../commun/texte';
import { evaluations, lignesListeLibre, prefixeLibre, promotions, texte, type Donnees, type Objet } from './donnees';

export interface Comptes {
  promotions: number;
  evaluations: number;
  listes: number;
}

/** Positions, over the non-empty lines of a free list, of the lines that are this name. */
export function positionsListeLibre(eleves: unknown, nomNormalise: string): number[] {
  if (!nomNormalise) return [];
  const positions: number[] = [];
  lignesListeLibre(eleves).forEach((ligne, i) => {
    if (normaliserComparaison(ligne) === nomNormalise) positions.push(i);
  });
  return positions;
}

const formeLibre = /^libre(0|[1-9]\d*)$/;

/** The key a "libre" result takes once the lines at `retirees` are gone; null when its line went. */
function cleRenumerotee(cle: string, retirees: readonly number[]): string | null {
  const m = formeLibre.exec(cle);
  if (!m) return cle;
  const i = Number(m[1]);
  if (retirees.includes(i)) return null;
  return prefixeLibre + (i - retirees.filter((r) => r < i).length);
}

/** The same members in the same order under new keys; a prototype-free object, keys being data. */
function avecClesRenommees(objet: Objet, renommer: (cle: string) => string | null): Objet {
  const resultat = Object.create(null) as Objet;
  for (const [cle, valeur] of Object.entries(objet)) {
    const nouvelle = renommer(cle);
    if (nouvelle !== null) resultat[nouvelle] = valeur;
  }
  return resultat;
}

/** Removes the students `ids` from the lists; the students who stay keep their records as they are. */
export function effacerDesPromotions(d: Donnees, ids: ReadonlySet<string>): number {
  let touchees = 0;
  for (const p of promotions(d)) {
    if (!Array.isArray(p.liste)) continue;
    const reste = p.liste.filter((s) => !(estObjet(s) && typeof s.id === 'string' && ids.has(s.id)));
    if (reste.length === p.liste.length) continue;
    p.liste = reste;
    p.eleves = reste
      .filter(estObjet)
      .map((s) => texte(s.nom))
      .filter(Boolean)
      .join('\n');
    touchees++;
  }
  return touchees;
}

/** Removes results and choices of `ids`; with a name, also that name's lines of the free list. */
function effacerDeLEvaluation(f: Objet, ids: ReadonlySet<string>, nomNormalise?: string): { changee: boolean; liste: boolean } {
  let changee = false;
  if (estObjet(f.res)) {
    for (const cle of Object.keys(f.res)) {
      if (ids.has(cle)) {
        delete f.res[cle];
        changee = true;
      }
    }
  }
  if (Array.isArray(f.eleveIds)) {
    const reste = f.eleveIds.filter((x) => !(typeof x === 'string' && ids.has(x)));
    if (reste.length !== f.eleveIds.length) {
      f.eleveIds = reste;
      changee = true;
    }
  }
  if (typeof f.eleveId === 'string' && ids.has(f.eleveId)) {
    delete f.eleveId;
    changee = true;
  }
  const retirees = nomNormalise ? positionsListeLibre(f.eleves, nomNormalise) : [];
  if (!retirees.length) return { changee, liste: false };

  f.eleves = lignesListeLibre(f.eleves)
    .filter((_, i) => !retirees.includes(i))
    .join('\n');
  const renommer = (cle: string) => cleRenumerotee(cle, retirees);
  if (estObjet(f.res)) f.res = avecClesRenommees(f.res, renommer);
  if (Array.isArray(f.eleveIds))
    f.eleveIds = f.eleveIds.flatMap((x) => (typeof x === 'string' ? (renommer(x) ?? []) : [x]));
  if (typeof f.eleveId === 'string') {
    const cle = renommer(f.eleveId);
    if (cle === null) delete f.eleveId;
    else f.eleveId = cle;
  }
  return { changee: true, liste: true };
}

/** Erases `ids` everywhere (and, given, a name from the free lists); counts what the main map lost. */
export function effacer(d: Donnees, ids: ReadonlySet<string>, nomNormalise?: string): Comptes {
  const comptes: Comptes = { promotions: effacerDesPromotions(d, ids), evaluations: 0, listes: 0 };
  for (const f of evaluations(d)) {
    const { changee, liste } = effacerDeLEvaluation(f, ids, nomNormalise);
    if (changee) comptes.evaluations++;
    if (liste) comptes.listes++;
  }
  return comptes;
}
