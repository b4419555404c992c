import { copieProfonde, propre } from '../commun/objets';
import { newId } from '../etat/identifiants';
import { absorb, emptyRef } from '../referentiel/modele';
import type { Diplome, Donnees } from '../referentiel/types';

/** Mentions of one diploma share its name, compared trimmed and in lower case. */
export const cleDiplome = (nom: string): string => String(nom ?? '').trim().toLowerCase();

/** The mentions of one diploma: the records sharing its name, compared trimmed and in lower case. */
export function mentionsDe(data: Donnees, nom: string): Diplome[] {
  return data.diplomes.filter((d) => cleDiplome(d.nom) === cleDiplome(nom));
}

/** A new mention whose referential copies that of `sourceId`, pointing to the same dictionary items. */
export function addMention(data: Donnees, sourceId: string, nom: string): Diplome {
  absorb(data);
  const dip: Diplome = { id: newId('d'), nom, mention: '', code: '' };
  data.diplomes.push(dip);
  data.refs[dip.id] = copieProfonde(propre(data.refs, sourceId) ?? emptyRef());
  return dip;
}

/** The length is set per diploma and copied to all its mentions. */
export function fixerDuree(data: Donnees, nom: string, duree: number): void {
  for (const d of mentionsDe(data, nom)) d.duree = duree;
}
