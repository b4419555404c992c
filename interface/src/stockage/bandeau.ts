// The banner that says the latest changes are not in the vault; it stays until a save succeeds.
// After a close request whose save failed, it also offers to try again or to close anyway.
import { html, nothing, render } from 'lit-html';
import { messageErreur } from '../hote/erreurs';
import type { Issue } from './planificateur';

export interface ChoixFermeture {
  /** Saves again; the window closes when that save succeeds. */
  reessayer(): Promise<void>;
  fermerQuandMeme(): Promise<void>;
}

export interface BandeauEnregistrement {
  rapport(issue: Issue): void;
  /** The close request could not save: the window stays open until the teacher chooses. */
  proposerFermeture(erreur: unknown, choix: ChoixFermeture): void;
}

export function creerBandeauEnregistrement(): BandeauEnregistrement {
  let erreur: unknown;
  let choix: ChoixFermeture | null = null;
  let enCours = false;

  const agir = (action: () => Promise<void>) => async () => {
    enCours = true;
    peindre();
    try {
      await action();
    } finally {
      enCours = false;
      if (document.querySelector('.bandeau-enregistrement')) peindre();
    }
  };

  function peindre(): void {
    let bandeau = document.querySelector<HTMLElement>('.bandeau-enregistrement');
    if (!bandeau) {
      bandeau = document.createElement('div');
      bandeau.className = 'bandeau-enregistrement';
      bandeau.setAttribute('role', 'alert');
      document.body.prepend(bandeau);
    }
    const offre = choix;
    render(
      html`<p>Vos dernières modifications ne sont pas enregistrées. ${messageErreur(erreur)}</p>${offre
        ? html`<p>La fenêtre reste ouverte : si vous la fermez maintenant, ces modifications seront perdues.</p>
            <div class="bandeau-boutons">
              <button type="button" class="bouton-principal" ?disabled=${enCours} @click=${agir(offre.reessayer)}>Réessayer</button>
              <button type="button" ?disabled=${enCours} @click=${agir(offre.fermerQuandMeme)}>Fermer quand même</button>
            </div>`
        : nothing}`,
      bandeau,
    );
  }

  return {
    rapport(issue) {
      if (issue.ok) {
        choix = null;
        document.querySelector('.bandeau-enregistrement')?.remove();
        return;
      }
      erreur = issue.erreur;
      peindre();
    },
    proposerFermeture(e, c) {
      erreur = e;
      choix = c;
      peindre();
    },
  };
}
