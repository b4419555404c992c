// The vault screens: create, note the recovery code, unlock, forgotten password. They end by
// handing over the entry map.
import { html, render, type TemplateResult } from 'lit-html';
import { champ, champRequisManquant, ligneMessage, soumettreAvecBouton } from '../commun/message';
import { focaliserPremierChamp, ouvrirEcranPlein } from '../commun/ecran-plein';
import type { CommandesCoffre } from '../hote/commandes-coffre';
import { ErreurCoffre, messageErreur } from '../hote/erreurs';
import { entreesVides, type Entrees } from '../stockage/entrees';
import { verifierMotDePasse } from './regle-mot-de-passe';

type Ecran = { nom: 'creation' } | { nom: 'code'; code: string } | { nom: 'deverrouillage' } | { nom: 'oubli' };

const confirmationDifferente = 'Les deux saisies du mot de passe ne sont pas identiques.';

/** Null when the new password may be used, else the message for the screen. */
function refusMotDePasse(motDePasse: string, confirmation: string): string | null {
  switch (verifierMotDePasse(motDePasse, confirmation)) {
    case 'trop-court':
      return messageErreur(new ErreurCoffre('mot-de-passe-trop-court'));
    case 'confirmation-differente':
      return confirmationDifferente;
    default:
      return null;
  }
}

export function montrerEcransCoffre(depart: 'absent' | 'verrouille', coffre: CommandesCoffre): Promise<Entrees> {
  return new Promise((remettre) => {
    const conteneur = ouvrirEcranPlein();
    let ecran: Ecran = depart === 'absent' ? { nom: 'creation' } : { nom: 'deverrouillage' };
    let erreur: string | undefined;
    // The take-over shows a host dialog: while it is open, neither it nor creation may start again.
    let repriseEnCours = false;

    const afficher = () => render(gabarit(), conteneur);
    const aller = (suivant: Ecran) => {
      ecran = suivant;
      erreur = undefined;
      render(html``, conteneur); // a new screen starts with empty fields
      afficher();
      focaliserPremierChamp(conteneur);
    };
    const montrerErreur = (texte: string) => {
      erreur = texte;
      afficher();
    };
    const terminer = (entrees: Entrees) => {
      conteneur.remove();
      remettre(entrees);
    };
    // The screen's action; a failure goes to its error line, fields kept as typed.
    const soumettre = (action: (f: HTMLFormElement) => Promise<void>) => (e: Event) => {
      const formulaire = e.currentTarget as HTMLFormElement;
      void soumettreAvecBouton(e, async () => {
        if (repriseEnCours) return;
        const manquant = champRequisManquant(formulaire);
        if (manquant) return montrerErreur(manquant);
        try {
          await action(formulaire);
        } catch (err) {
          montrerErreur(messageErreur(err));
        }
      });
    };

    const creer = soumettre(async (f) => {
      const motDePasse = champ(f, 'motDePasse');
      const refus = refusMotDePasse(motDePasse, champ(f, 'confirmation'));
      if (refus) return montrerErreur(refus);
      const code = await coffre.creer(motDePasse);
      aller({ nom: 'code', code });
    });

    const reprendre = async () => {
      if (repriseEnCours) return;
      const bouton = conteneur.querySelector<HTMLButtonElement>('button[type="submit"]');
      if (bouton?.disabled) return; // a creation is running
      repriseEnCours = true;
      try {
        if (await coffre.installer()) aller({ nom: 'deverrouillage' });
      } catch (err) {
        montrerErreur(messageErreur(err));
      } finally {
        repriseEnCours = false;
      }
    };

    const continuer = (e: Event) => {
      e.preventDefault();
      const manquant = champRequisManquant(e.currentTarget as HTMLFormElement);
      if (manquant) montrerErreur(manquant);
      else terminer(entreesVides());
    };

    const ouvrir = soumettre(async (f) => terminer(await coffre.ouvrir(champ(f, 'motDePasse'))));

    const recuperer = soumettre(async (f) => {
      const nouveau = champ(f, 'nouveauMotDePasse');
      const refus = refusMotDePasse(nouveau, champ(f, 'confirmation'));
      if (refus) return montrerErreur(refus);
      terminer(await coffre.ouvrirParSecours(champ(f, 'codeSecours'), nouveau));
    });

    const ligneErreur = () => ligneMessage(erreur === undefined ? undefined : { texte: erreur }, 'alert', 'coffre-erreur');
    const motDePasse = (nom: string, etiquette: string, autocomplete: string) =>
      html`<label>${etiquette}<input type="password" name=${nom} required autocomplete=${autocomplete} /></label>`;

    function gabarit(): TemplateResult {
      switch (ecran.nom) {
        case 'creation':
          return html`<form class="ecran ecran-creation" @submit=${creer} novalidate>
            <h1>Protégez vos données</h1>
            <p>ORVEL chiffre tout ce que vous saisissez — évaluations, élèves, résultats — avant de l'écrire sur cet ordinateur. Choisissez un mot de passe : il vous sera demandé à chaque ouverture.</p>
            ${motDePasse('motDePasse', 'Mot de passe (8 caractères au moins)', 'new-password')}
            ${motDePasse('confirmation', 'Mot de passe, une seconde fois', 'new-password')}
            <p class="coffre-avertissement">Sans ce mot de passe ni le code de secours affiché à l'étape suivante, vos données sont définitivement illisibles : personne ne peut les récupérer.</p>
            ${ligneErreur()}
            <button type="button" class="lien" @click=${reprendre}>J'ai déjà mes données sur un autre ordinateur</button>
            <button type="submit">Créer mon espace protégé</button>
          </form>`;
        case 'code':
          return html`<form class="ecran ecran-code" @submit=${continuer} novalidate>
            <h1>Notez votre code de secours</h1>
            <p>Si vous oubliez votre mot de passe, ce code est le seul moyen de retrouver vos données. Il ne sera plus jamais affiché : recopiez-le sur papier et rangez-le hors de cet ordinateur.</p>
            <output class="coffre-code">${ecran.code}</output>
            <label class="case"><input type="checkbox" name="note" required />J'ai noté ce code en lieu sûr</label>
            ${ligneErreur()}
            <button type="submit">Continuer</button>
          </form>`;
        case 'deverrouillage':
          return html`<form class="ecran ecran-deverrouillage" @submit=${ouvrir} novalidate>
            <h1>ORVEL</h1>
            <p>Saisissez votre mot de passe pour ouvrir vos données.</p>
            ${motDePasse('motDePasse', 'Mot de passe', 'current-password')}
            ${ligneErreur()}
            <button type="button" class="lien" @click=${() => aller({ nom: 'oubli' })}>Mot de passe oublié ?</button>
            <button type="submit">Ouvrir</button>
          </form>`;
        case 'oubli':
          return html`<form class="ecran ecran-oubli" @submit=${recuperer} novalidate>
            <h1>Mot de passe oublié</h1>
            <p>Saisissez le code de secours noté à la création, puis choisissez un nouveau mot de passe.</p>
            <label>Code de secours<input type="text" name="codeSecours" required autocomplete="off" autocapitalize="off" spellcheck="false" /></label>
            ${motDePasse('nouveauMotDePasse', 'Nouveau mot de passe (8 caractères au moins)', 'new-password')}
            ${motDePasse('confirmation', 'Nouveau mot de passe, une seconde fois', 'new-password')}
            ${ligneErreur()}
            <button type="button" class="lien" @click=${() => aller({ nom: 'deverrouillage' })}>← Retour</button>
            <button type="submit">Ouvrir et changer le mot de passe</button>
          </form>`;
      }
    }

    aller(ecran);
  });
}
