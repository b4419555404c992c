import type { Identite } from '../../../../src/identite/identite';
import { composerNom } from '../../etablissement/personnes';
import { cleNom } from '../../etablissement/saisies';
import { idEnseignant } from '../../etat/identifiants';
import type { Etat } from '../../etat/etat';
import type { Enseignant } from '../../referentiel/types';

export function ajouterEnseignant(etat: Etat, prenom = '', nomFam = ''): Enseignant {
  const { enseignants } = etat.DATA;
  // Two teachers added within one millisecond must not share an id.
  let ms = Date.now();
  while (enseignants.some((e) => e.id === idEnseignant(ms))) ms++;
  const e: Enseignant = { id: idEnseignant(ms), nom: composerNom(prenom, nomFam), prenom, nomFam, discipline: '' };
  etat.donnees.modifier(() => enseignants.push(e));
  return e;
}

/**
 * The user's identity, when no teacher is marked as the user nor bears its name yet: the pane
 * offers to add it.
 */
export function identiteAProposer(identite: Identite | null, enseignants: readonly Enseignant[], moi?: string): Identite | null {
  if (!identite || enseignants.some((e) => e.id === moi)) return null;
  const cle = cleNom(identite.nom);
  return enseignants.some((e) => cleNom(composerNom(e.prenom ?? '', e.nomFam ?? '') || e.nom) === cle) ? null : identite;
}

/** Adds the user as a teacher, marked as the user unless another teacher already is; returns the confirmation. */
export function ajouterMoi(etat: Etat, identite: Identite): string {
  const e = ajouterEnseignant(etat, identite.prenom, identite.nomFamille);
  const moiConnu = etat.DATA.enseignants.some((x) => x.id === etat.DATA.moi);
  if (moiConnu) return `${e.nom} ajouté aux enseignants.`;
  etat.donnees.modifier((DATA) => {
    DATA.moi = e.id;
  }, { projection: false });
  return `${e.nom} ajouté aux enseignants, coché « C'est moi ».`;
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
