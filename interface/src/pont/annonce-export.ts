// The notice after a saved document: it offers to open it, and stays until closed when the
// document holds students' data, since its warning must be read.
import { html, nothing, render } from 'lit-html';
import type { Minuterie } from '../stockage/planificateur';

export const delaiAnnonceMs = 20_000;

export interface DependancesAnnonce {
  ouvrirDernierExport(): Promise<void>;
  minuterie: Minuterie;
}

export function creerAnnonceExport(d: DependancesAnnonce): (nomFichier: string, eleves: boolean) => void {
  let fermerCourante: (() => void) | null = null;

  return (nomFichier, eleves) => {
    fermerCourante?.();
    const annonce = document.createElement('div');
    annonce.className = 'annonce-export';
    annonce.setAttribute('role', 'status');
    let minuterie: unknown = null;
    let echecOuverture = false;
    let ouverture = false;

    const desarmer = () => {
      if (minuterie !== null) d.minuterie.desarmer(minuterie);
      minuterie = null;
    };
    const fermer = () => {
      desarmer();
      annonce.remove();
      if (fermerCourante === fermer) fermerCourante = null;
    };
    const ouvrir = async () => {
      if (ouverture) return;
      ouverture = true;
      desarmer();
      afficher();
      try {
        await d.ouvrirDernierExport();
        fermer();
      } catch {
        echecOuverture = true;
        ouverture = false;
        afficher();
      }
    };
    const afficher = () =>
      render(
        html`<p>${echecOuverture
            ? `Le document est bien enregistré (${nomFichier}), mais aucun logiciel n'a pu l'ouvrir. Ouvrez-le depuis son dossier.`
            : `Document enregistré : ${nomFichier}`}</p>
          ${eleves
            ? html`<p class="annonce-export-avertissement">Ce document contient des noms et des résultats d'élèves et n'est pas protégé par mot de passe : rangez-le, partagez-le et supprimez-le avec le même soin qu'un relevé de notes.</p>`
            : nothing}
          <div class="annonce-export-boutons">
            <button type="button" @click=${fermer}>Fermer</button>
            ${echecOuverture
              ? nothing
              : html`<button type="button" ?disabled=${ouverture} @click=${ouvrir}>Ouvrir le document</button>`}
          </div>`,
        annonce,
      );

    afficher();
    document.body.append(annonce);
    fermerCourante = fermer;
    if (!eleves) minuterie = d.minuterie.armer(fermer, delaiAnnonceMs);
  };
}
