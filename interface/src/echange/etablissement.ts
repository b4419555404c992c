// What the exchange reads of the school record "dnmade.data", leniently: a malformed part reads as
// nothing, never throws.
import { estObjet, lireJson } from '../commun/json';

export const cleDonnees = 'dnmade.data';
export const clePromos = 'dnmade.promos';
export const cleBrouillon = 'dnmade.draft';

export interface DiplomeLu {
  id: string;
  nom: string;
  mention: string;
}

export interface VersionLue {
  id: string;
  date: string;
}

export interface EtablissementLu {
  diplomes: DiplomeLu[];
  /** Per diploma id, its validated versions in stored order. */
  versions: Map<string, VersionLue[]>;
  /** Per diploma id, the id of the version in force. */
  valide: Map<string, string>;
}

const texte = (v: unknown): string => (typeof v === 'string' ? v : '');

/** An own member of a record keyed by data, never one inherited from Object.prototype. */
export function membre(objet: unknown, cle: string): unknown {
  return estObjet(objet) && Object.hasOwn(objet, cle) ? objet[cle] : undefined;
}

export function lireEtablissement(texteDonnees: string | null | undefined): EtablissementLu {
  const donnees = lireJson(texteDonnees);
  const lu: EtablissementLu = { diplomes: [], versions: new Map(), valide: new Map() };
  if (!estObjet(donnees)) return lu;
  if (Array.isArray(donnees.diplomes))
    for (const d of donnees.diplomes)
      if (estObjet(d)) lu.diplomes.push({ id: texte(d.id), nom: texte(d.nom), mention: texte(d.mention) });
  for (const d of lu.diplomes) {
    const liste = membre(donnees.versions, d.id);
    if (Array.isArray(liste) && !lu.versions.has(d.id))
      lu.versions.set(
        d.id,
        liste.filter(estObjet).map((v) => ({ id: texte(v.id), date: texte(v.date) })),
      );
    const enVigueur = membre(donnees.valide, d.id);
    if (typeof enVigueur === 'string') lu.valide.set(d.id, enVigueur);
  }
  return lu;
}

/** The promotions of "dnmade.promos" that are objects, in stored order. */
export function lirePromos(texteP: string | null | undefined): Record<string, unknown>[] {
  const v = lireJson(texteP);
  return Array.isArray(v) ? v.filter(estObjet) : [];
}
