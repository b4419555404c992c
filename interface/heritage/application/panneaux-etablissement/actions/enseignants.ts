import { composerNom } from '../../etablissement/personnes';
import { idEnseignant } from '../../etat/identifiants';
import type { Etat } from '../../etat/etat';
import type { Enseignant } from '../../referentiel/types';

export function ajouterEnseignant(etat: Etat): Enseignant {
  const { enseignants } = etat.DATA;
  // Two teachers added within one millisecond must not share an id.
  let ms = Date.now();
  while (enseignants.some((e) => e.id === idEnseignant(ms))) ms++;
  const e: Enseignant = { id: idEnseignant(ms), nom: '', prenom: '', nomFam: '', discipline: '' };
  enseignants.push(e);
  etat.saveData();
  return e;
}

export function modifierEnseignant(etat: Etat, e: Enseignant, champ: 'prenom' | 'nomFam', valeur: string): void {
  e[champ] = valeur;
  e.nom = composerNom(e.prenom, e.nomFam);
  etat.saveData(false);
}

/** Returns the confirmation to show. */
export function choisirMoi(etat: Etat, e: Enseignant): string {
  etat.DATA.moi = e.id;
  etat.persistData();
  return `Répartition de service de ${e.nom} prise en compte.`;
}

/** The user's own mark and the allocations naming the teacher are kept: a deleted id shows as nothing. */
export function supprimerEnseignant(etat: Etat, e: Enseignant): void {
  const i = etat.DATA.enseignants.indexOf(e);
  if (i < 0) return;
  etat.DATA.enseignants.splice(i, 1);
  etat.saveData();
}
