import { estObjet, texte } from '../commun/objets';
import { replierEspaces } from '../../../src/commun/texte';
import { newId } from '../etat/identifiants';

export interface Personne { id: string; prenom: string; nomFam: string; nom: string }

/** One pasted line → first name and family name (two spreadsheet columns when it holds a tab). */
export function separerPrenomNom(ligne: string): { prenom: string; nomFam: string } {
  const t = texte(ligne).trim();
  const tab = t.indexOf('\t');
  if (tab >= 0) return { prenom: replierEspaces(t.slice(0, tab)), nomFam: replierEspaces(t.slice(tab + 1)) };
  const mots = replierEspaces(t).split(' ').filter(Boolean);
  if (mots.length <= 1) return { prenom: '', nomFam: mots[0] ?? '' };
  return { prenom: mots[0]!, nomFam: mots.slice(1).join(' ') };
}

export function composerNom(prenom: string, nomFam: string): string {
  return [prenom, nomFam].map((p) => replierEspaces(texte(p))).filter(Boolean).join(' ');
}

export function nouvellePersonne(id: string, ligne: string): Personne {
  const { prenom, nomFam } = separerPrenomNom(ligne);
  return { id, prenom, nomFam, nom: composerNom(prenom, nomFam) };
}

/** A record that lacks a string first or family name gets both, split from its display name. */
export function completerPersonne<T extends { nom?: unknown; prenom?: unknown; nomFam?: unknown }>(p: T): T & Personne {
  const r = p as T & Personne;
  if (typeof r.prenom !== 'string' || typeof r.nomFam !== 'string') {
    const { prenom, nomFam } = separerPrenomNom(texte(r.nom));
    r.prenom = prenom;
    r.nomFam = nomFam;
  }
  if (typeof r.nom !== 'string') r.nom = composerNom(r.prenom, r.nomFam);
  return r;
}

export function lignesNoms(texteListe: string): string[] {
  return texte(texteListe).split(/\r?\n/).map((l) => l.trim()).filter(Boolean);
}

export interface AvecListe { liste?: unknown; eleves?: unknown }

/**
 * Rebuilds a promotion's students from a text, one per line: an unchanged name keeps its student
 * (and so the results entered under its id); a new or changed name is a new student.
 */
export function syncListe(promo: AvecListe, texteListe?: string, creerId: () => string = () => newId('s')): Personne[] {
  const actuels = (Array.isArray(promo.liste) ? promo.liste : []).filter(estObjet).map((p) => completerPersonne(p) as Personne);
  const lignes = texteListe === undefined ? actuels.map((p) => p.nom) : lignesNoms(texteListe);
  const reserve = actuels.slice();
  const liste = lignes.map((ligne) => {
    const { prenom, nomFam } = separerPrenomNom(ligne);
    const nom = composerNom(prenom, nomFam);
    const i = reserve.findIndex((p) => composerNom(p.prenom, p.nomFam) === nom || p.nom === nom);
    if (i >= 0) return reserve.splice(i, 1)[0]!;
    return { id: creerId(), prenom, nomFam, nom };
  });
  promo.liste = liste;
  promo.eleves = liste.map((p) => p.nom).join('\n');
  return liste;
}
