// "Qui êtes-vous ?": the first-run screen that names the teacher. No other way out.
import { html, render } from 'lit-html';
import { focaliserPremierChamp, ouvrirEcranPlein } from '../commun/ecran-plein';
import { champ, ligneMessage } from '../commun/message';
import { faireIdentite, longueurNomMaximale, type Identite } from './identite';

export function demanderIdentite(nouvelId: () => string = () => crypto.randomUUID()): Promise<Identite> {
  return new Promise((remettre) => {
    const conteneur = ouvrirEcranPlein();
    let erreur: string | undefined;
    const afficher = () =>
      render(
        html`<form class="ecran ecran-identite" novalidate @submit=${valider}>
          <h1>Qui êtes-vous ?</h1>
          <p>Votre prénom et votre nom accompagnent ce que vous modifiez et signent les fichiers que vous envoyez à d'autres enseignants : chacun voit ainsi qui a écrit quoi.</p>
          <label>Votre prénom<input type="text" name="prenom" required maxlength=${longueurNomMaximale} autocomplete="given-name" /></label>
          <label>Votre nom<input type="text" name="nomFamille" required maxlength=${longueurNomMaximale} autocomplete="family-name" /></label>
          ${ligneMessage(erreur === undefined ? undefined : { texte: erreur }, 'alert', 'coffre-erreur')}
          <button type="submit">Continuer</button>
        </form>`,
        conteneur,
      );
    function valider(e: Event) {
      e.preventDefault();
      const f = e.currentTarget as HTMLFormElement;
      const identite = faireIdentite(champ(f, 'prenom'), champ(f, 'nomFamille'), nouvelId());
      if (!identite) {
        erreur = 'Indiquez votre prénom et votre nom pour continuer.';
        return afficher();
      }
      conteneur.remove();
      remettre(identite);
    }
    afficher();
    focaliserPremierChamp(conteneur);
  });
}
