import { propre } from '../../commun/objets';
import { addMention } from '../../etablissement/diplomes';
import { dipDuree } from '../../etablissement/promotions';
import { migPromoCohorte } from '../../chargement/promotions';
import { newId } from '../../etat/identifiants';
import type { Etat } from '../../etat/etat';
import { emptyRef } from '../../referentiel/modele';
import type { Diplome } from '../../referentiel/types';

// Diplomas and their mentions. A diploma is the set of mentions sharing one name; the pane hands
// over the ids of a group's mentions, so that typing a name never loses track of the group.

export const cleDiplome = (nom: string): string => String(nom ?? '').trim().toLowerCase();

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
  const { DATA } = etat;
  const dip: Diplome = { id: newId('d'), nom: 'Nouveau diplôme', mention: '', code: '', duree: 3 };
  DATA.diplomes.push(dip);
  DATA.refs[dip.id] = emptyRef();
  DATA.activeDiplome = dip.id;
  etat.saveData();
  return dip;
}

/** A mention copied from the group's last one (referential, length), made active. */
export function ajouterMention(etat: Etat, ids: readonly string[]): Diplome | null {
  const source = mentions(etat, ids).at(-1);
  if (!source) return null;
  const dip = addMention(etat.DATA, source.id, source.nom);
  dip.duree = dipDuree(etat.DATA, source.id);
  etat.DATA.activeDiplome = dip.id;
  etat.saveData();
  return dip;
}

export function renommerDiplome(etat: Etat, ids: readonly string[], nom: string): void {
  for (const d of mentions(etat, ids)) d.nom = nom;
  etat.saveData(false);
}

/** The length of every mention of the diploma; promotion names follow it. */
export function fixerDuree(etat: Etat, ids: readonly string[], duree: number): void {
  if (!Number.isInteger(duree) || duree < 1 || duree > 5) return;
  for (const d of mentions(etat, ids)) d.duree = duree;
  etat.saveData();
  const annee = etat.anneeCourante();
  for (const p of etat.promos) migPromoCohorte(etat.DATA, p as unknown as Record<string, unknown>, annee);
  etat.savePromos();
}

export function modifierMention(etat: Etat, id: string, champ: 'mention' | 'code', valeur: string): void {
  const d = etat.DATA.diplomes.find((x) => x.id === id);
  if (!d) return;
  d[champ] = valeur;
  etat.saveData(false);
}

export function choisirActif(etat: Etat, id: string): void {
  if (!etat.DATA.diplomes.some((d) => d.id === id) || etat.DATA.activeDiplome === id) return;
  etat.DATA.activeDiplome = id;
  etat.saveData();
}

/** The last diploma-mention cannot go: every screen needs an active one. */
export function supprimerDiplome(etat: Etat, id: string): boolean {
  const { DATA } = etat;
  const i = DATA.diplomes.findIndex((d) => d.id === id);
  if (i < 0 || DATA.diplomes.length <= 1) return false;
  DATA.diplomes.splice(i, 1);
  if (propre(DATA.refs, id)) delete DATA.refs[id];
  if (DATA.activeDiplome === id) DATA.activeDiplome = DATA.diplomes[0]!.id;
  etat.saveData();
  return true;
}

export function modifierNiveau(etat: Etat, annee: number, champ: 'code' | 'label', valeur: string): void {
  const n = etat.DATA.niveaux.find((x) => x.annee === annee);
  if (!n) return;
  n[champ] = valeur;
  etat.saveData(false);
}
