import { propre } from '../../commun/objets';
import { addMention, cleDiplome } from '../../etablissement/diplomes';
import { dipDuree } from '../../etablissement/promotions';
import { migPromoCohorte } from '../../chargement/promotions';
import { newId } from '../../etat/identifiants';
import type { Etat } from '../../etat/etat';
import { emptyRef } from '../../referentiel/modele';
import type { Diplome } from '../../referentiel/types';

// Diplomas and their mentions. A diploma is the set of mentions sharing one name; the pane hands
// over the ids of a group's mentions, so that typing a name never loses track of the group.

/** The mentions grouped by diploma, in order of first appearance. */
export function groupesDiplomes(diplomes: readonly Diplome[]): Diplome[][] {
  const groupes = new Map<string, Diplome[]>();
  for (const d of diplomes) {
    const cle = cleDiplome(d.nom);
    const g = groupes.get(cle);
    if (g) g.push(d);
    else groupes.set(cle, [d]);
  }
  return [...groupes.values()];
}

function mentions(etat: Etat, ids: readonly string[]): Diplome[] {
  return etat.DATA.diplomes.filter((d) => ids.includes(d.id));
}

export function nouveauDiplome(etat: Etat): Diplome {
  const dip: Diplome = { id: newId('d'), nom: 'Nouveau diplôme', mention: '', code: '', duree: 3 };
  etat.donnees.modifier((DATA) => {
    DATA.diplomes.push(dip);
    DATA.refs[dip.id] = emptyRef();
    DATA.activeDiplome = dip.id;
  });
  return dip;
}

/** A mention copied from the group's last one (referential, length), made active. */
export function ajouterMention(etat: Etat, ids: readonly string[]): Diplome | null {
  const source = mentions(etat, ids).at(-1);
  if (!source) return null;
  return etat.donnees.modifier((DATA) => {
    const dip = addMention(DATA, source.id, source.nom);
    dip.duree = dipDuree(DATA, source.id);
    DATA.activeDiplome = dip.id;
    return dip;
  });
}

export function renommerDiplome(etat: Etat, ids: readonly string[], nom: string): void {
  etat.donnees.modifier(() => {
    for (const d of mentions(etat, ids)) d.nom = nom;
  }, { repeindre: false });
}

/** The length of every mention of the diploma; promotion names follow it. */
export function fixerDuree(etat: Etat, ids: readonly string[], duree: number): void {
  if (!Number.isInteger(duree) || duree < 1 || duree > 5) return;
  etat.donnees.modifier(() => {
    for (const d of mentions(etat, ids)) d.duree = duree;
  });
  const annee = etat.anneeCourante();
  etat.promotions.modifier((promos) => {
    for (const p of promos) migPromoCohorte(etat.DATA, p as unknown as Record<string, unknown>, annee);
  });
}

export function modifierMention(etat: Etat, id: string, champ: 'mention' | 'code', valeur: string): void {
  const d = etat.DATA.diplomes.find((x) => x.id === id);
  if (!d) return;
  etat.donnees.modifier(() => {
    d[champ] = valeur;
  }, { repeindre: false });
}

export function choisirActif(etat: Etat, id: string): void {
  if (!etat.DATA.diplomes.some((d) => d.id === id) || etat.DATA.activeDiplome === id) return;
  etat.donnees.modifier((DATA) => {
    DATA.activeDiplome = id;
  });
}

/** The last diploma-mention cannot go: every screen needs an active one. */
export function supprimerDiplome(etat: Etat, id: string): boolean {
  const i = etat.DATA.diplomes.findIndex((d) => d.id === id);
  if (i < 0 || etat.DATA.diplomes.length <= 1) return false;
  etat.donnees.modifier((DATA) => {
    DATA.diplomes.splice(i, 1);
    if (propre(DATA.refs, id)) delete DATA.refs[id];
    if (DATA.activeDiplome === id) DATA.activeDiplome = DATA.diplomes[0]!.id;
  });
  return true;
}

export function modifierNiveau(etat: Etat, annee: number, champ: 'code' | 'label', valeur: string): void {
  const n = etat.DATA.niveaux.find((x) => x.annee === annee);
  if (!n) return;
  etat.donnees.modifier(() => {
    n[champ] = valeur;
  }, { repeindre: false });
}
