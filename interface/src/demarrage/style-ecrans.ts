// The assessment screens' style sheet, added to the page once, when the session first needs it.
import { adresseStyle } from '../pont/chargement';

let chargement: Promise<void> | undefined;

export function chargerStyleEcrans(): Promise<void> {
  chargement ??= new Promise((fini, echec) => {
    const lien = document.createElement('link');
    lien.rel = 'stylesheet';
    lien.href = adresseStyle;
    lien.addEventListener('load', () => fini());
    lien.addEventListener('error', () => echec(new Error("la feuille de style de l'interface n'a pas pu être chargée")));
    // First in the cascade, where the page used to list it: the shell's own rules keep the last word.
    document.head.insertBefore(lien, document.head.querySelector('link[rel="stylesheet"]'));
  });
  return chargement;
}
