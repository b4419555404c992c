import { longueurPoints } from '../commun/texte';

export const longueurMotDePasseMinimale = 8;

export type VerdictMotDePasse = 'accepte' | 'trop-court' | 'confirmation-differente';

/** Length first, in code points; then exact equality with the confirmation. Nothing else. */
export function verifierMotDePasse(motDePasse: string, confirmation: string): VerdictMotDePasse {
  if (longueurPoints(motDePasse) < longueurMotDePasseMinimale) return 'trop-court';
  return motDePasse === confirmation ? 'accepte' : 'confirmation-differente';
}
