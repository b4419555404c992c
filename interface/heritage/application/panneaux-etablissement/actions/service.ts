import { affectOf } from '../../etablissement/service';
import type { Etat } from '../../etat/etat';

// Who teaches which course to which promotion in one school year.

export function attribuer(etat: Etat, promoId: string, annee: string, ecId: string, enseignantId: string): void {
  etat.donnees.modifier((DATA) => {
    const parCours = affectOf(DATA, promoId, annee, etat.aujourdhui());
    const ids = Array.isArray(parCours[ecId]) ? parCours[ecId] : (parCours[ecId] = []);
    if (!ids.includes(enseignantId)) ids.push(enseignantId);
  }, { projection: false });
}

export function retirerAttribution(etat: Etat, promoId: string, annee: string, ecId: string, enseignantId: string): void {
  etat.donnees.modifier((DATA) => {
    const parCours = affectOf(DATA, promoId, annee, etat.aujourdhui());
    const ids = parCours[ecId];
    if (Array.isArray(ids)) parCours[ecId] = ids.filter((id) => id !== enseignantId);
  }, { projection: false });
}
