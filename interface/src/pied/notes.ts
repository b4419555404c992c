import { replierEspaces, longueurPoints, tronquerPoints } from '../commun/texte';

export const longueurNotesMaximale = 280;

/** Release notes as the announcement shows them: one line, cut on a whole character. */
export function notesAffichees(notes: string): string {
  const texte = replierEspaces(notes);
  if (texte === '') return 'Vos données sont conservées.';
  if (longueurPoints(texte) <= longueurNotesMaximale) return texte;
  return tronquerPoints(texte, longueurNotesMaximale).trimEnd() + '…';
}
