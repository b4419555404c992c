// The teacher's identity: who signs journal stamps and sent packages.
import { estObjet, lireJson } from '../commun/json';
import { replierEspaces, tronquerPoints } from '../commun/texte';

export const cleIdentite = 'orvel.identite';
export const longueurNomMaximale = 80;

export interface Identite {
  id: string;
  nom: string;
  prenom: string;
  nomFamille: string;
}

export function normaliserNom(texte: string): string {
  return tronquerPoints(replierEspaces(texte), longueurNomMaximale).trimEnd();
}

/** Null when either name is empty once normalised. */
export function faireIdentite(prenom: string, nomFamille: string, id: string): Identite | null {
  const p = normaliserNom(prenom);
  const f = normaliserNom(nomFamille);
  if (!p || !f) return null;
  return { id, nom: normaliserNom(p + ' ' + f), prenom: p, nomFamille: f };
}

/** Reads the stored record leniently; null means the identity screen must be shown. */
export function lireIdentite(texte: string | null | undefined): Identite | null {
  const valeur = lireJson(texte);
  if (!estObjet(valeur) || typeof valeur.id !== 'string' || typeof valeur.nom !== 'string') return null;
  const nom = normaliserNom(valeur.nom);
  if (!valeur.id || !nom) return null;
  if (typeof valeur.prenom === 'string' && typeof valeur.nomFamille === 'string')
    return { id: valeur.id, nom, prenom: normaliserNom(valeur.prenom), nomFamille: normaliserNom(valeur.nomFamille) };
  const espace = nom.indexOf(' ');
  return espace < 0
    ? { id: valeur.id, nom, prenom: '', nomFamille: nom }
    : { id: valeur.id, nom, prenom: nom.slice(0, espace), nomFamille: nom.slice(espace + 1) };
}

export function ecrireIdentite(i: Identite): string {
  return JSON.stringify({ id: i.id, nom: i.nom, prenom: i.prenom, nomFamille: i.nomFamille });
}
