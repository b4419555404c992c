import { SUPPORTS_DEF } from '../../chargement/construction';
import type { Etat } from '../../etat/etat';
import { retirerLivrable } from '../../evaluations/regroupements';
import type { Fiche } from '../../evaluations/fiche';
import type { Livrable } from '../../referentiel/types';

export const NATURES = ['Écrit', 'Oral', 'Plastique', 'Numérique', 'Maquette', 'Dossier'] as const;

export function ajouterLivrableCatalogue(etat: Etat): Livrable {
  const l: Livrable = { nom: '', type: '' };
  etat.donnees.modifier((DATA) => DATA.livrables.push(l));
  return l;
}

export function modifierLivrable(etat: Etat, l: Livrable, champ: 'nom' | 'type', valeur: string): void {
  etat.donnees.modifier(() => {
    l[champ] = valeur;
  }, { repeindre: false });
}

export function listeOrigine(etat: Etat): void {
  etat.donnees.modifier((DATA) => {
    DATA.livrables = SUPPORTS_DEF.map((nom) => ({ nom, type: '' }));
  });
}

/** The deliverable leaves the catalogue and the assessment being composed, unless another entry keeps its name. */
export function supprimerLivrable(etat: Etat, l: Livrable): void {
  const liste = etat.DATA.livrables;
  const i = liste.indexOf(l);
  if (i < 0) return;
  etat.donnees.modifier(() => {
    liste.splice(i, 1);
    const F = etat.F as Partial<Fiche>;
    if (l.nom && !liste.some((x) => x.nom === l.nom) && Array.isArray(F.livrables)) {
      etat.brouillon.modifier(() => {
        F.ops ??= [];
        F.items ??= [];
        retirerLivrable(F as Fiche, l.nom);
      });
    }
  });
}
