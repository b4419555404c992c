// Replacing the whole map, in the order that lets a supplied journal win over the one the change
// handler computes along the way.
import type { Entrees } from './entrees';
import { cleJournal } from './journal';
import type { Magasin } from './magasin';

export function appliquerRemplacement(magasin: Magasin, nouvelle: Entrees): void {
  const cles = Object.keys(nouvelle).filter((c) => c !== cleJournal);
  if (Object.hasOwn(nouvelle, cleJournal)) cles.push(cleJournal);
  for (const cle of cles) {
    const valeur = nouvelle[cle];
    if (valeur !== undefined) magasin.setItem(cle, valeur);
  }
  for (const cle of Object.keys(magasin.entrees())) if (!Object.hasOwn(nouvelle, cle)) magasin.removeItem(cle);
}
