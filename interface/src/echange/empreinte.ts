// The fingerprint of a readable referential: equal for two teachers whose referentials differ only
// by internal ids, colours or the diploma's own name and mention.
import { jsonCanonique } from '../commun/json-canonique';
import { estObjet } from '../commun/json';

const membresIgnores = new Set(['id', 'couleur', 'blocTint', 'diplome', 'diplomeNom', 'mention']);

/** A copy without the ignored members, at every depth; arrays keep their elements. */
export function depouiller(valeur: unknown): unknown {
  if (Array.isArray(valeur)) return Array.from(valeur, depouiller);
  if (!estObjet(valeur)) return valeur;
  return Object.fromEntries(
    Object.entries(valeur)
      .filter(([cle]) => !membresIgnores.has(cle))
      .map(([cle, v]) => [cle, depouiller(v)]),
  );
}

/** SHA-256 of the stripped canonical text, 64 lower-case hexadecimal digits. */
export async function empreinte(contenu: unknown): Promise<string> {
  const octets = new TextEncoder().encode(jsonCanonique(depouiller(contenu)));
  const condensat = new Uint8Array(await crypto.subtle.digest('SHA-256', octets));
  return Array.from(condensat, (o) => o.toString(16).padStart(2, '0')).join('');
}

/** A referential with no competency: nothing to assess with. */
export function contenuVide(contenu: unknown): boolean {
  return !estObjet(contenu) || !Array.isArray(contenu.competences) || contenu.competences.length === 0;
}
