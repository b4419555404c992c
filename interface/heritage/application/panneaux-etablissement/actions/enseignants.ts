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
  etat.donnees.modifier(() => enseignants.push(e));
  return e;
}

export function modifierEnseignant(etat: Etat, e: Enseignant, champ: 'prenom' | 'nomFam', valeur: string): void {
  etat.donnees.modifier(() => {
    e[champ] = valeur;
    e.nom = composerNom(e.prenom, e.nomFam);
  }, { repeindre: false });
}

/** Returns the confirmation to show. */
export function choisirMoi(etat: Etat, e: Enseignant): string {
  etat.donnees.modifier((DATA) => {
    DATA.moi = e.id;
  }, { projection: false });
  return `Répartition de service de ${e.nom} prise en compte.`;
}

/** The user's own mark and the allocations naming the teacher are kept: a deleted id shows as nothing. */
export function supprimerEnseignant(etat: Etat, e: Enseignant): void {
  const i = etat.DATA.enseignants.indexOf(e);
  if (i < 0) return;
  etat.donnees.modifier((DATA) => DATA.enseignants.splice(i, 1));
}
