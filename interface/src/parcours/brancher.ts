// The guided tours in the window: started from "Mon compte", from any element with `data-parcours`,
// and by themselves the first time.
import './parcours.css';
import { PARCOURS } from '../parcours-etapes';
import type { Entrees } from '../stockage/entrees';
import { lireVus, ORDRE_PARCOURS } from './navigation';
import { cleParcours, creerVisites, type Visites } from './parcours';
import type { IdParcours } from './types';

export function brancherVisites(d: { lireEntrees(): Entrees; ecrireEntree(cle: string, valeur: string): void }): Visites {
  const visites = creerVisites({ ...d, parcours: PARCOURS });
  // Instead of the element's own action.
  document.addEventListener(
    'click',
    (e) => {
      const el = e.target instanceof Element ? e.target.closest<HTMLElement>('[data-parcours]') : null;
      const id = el?.dataset.parcours as IdParcours | undefined;
      if (!id || !ORDRE_PARCOURS.includes(id)) return;
      e.preventDefault();
      e.stopPropagation();
      visites.demarrer(id);
    },
    true,
  );
  document.documentElement.classList.add('visites-guidees');
  if (!lireVus(d.lireEntrees()[cleParcours]).includes('prise-en-main')) visites.demarrer('prise-en-main');
  return visites;
}
