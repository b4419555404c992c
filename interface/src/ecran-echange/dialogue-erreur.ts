// An error dialog of the exchange: one message and "Fermer".
import { html } from 'lit-html';
import { ouvrirDialogue, type Dialogue } from '../commun/dialogue';

export type TitreErreur = 'Envoyer' | 'Recevoir' | 'Envoyer en direct' | 'Recevoir en direct';

export function ouvrirErreur(titre: TitreErreur, message: string): Dialogue {
  const dialogue = ouvrirDialogue({
    titre,
    classe: 'dialogue-echange-erreur',
    contenu: () => html`
      <p class="message erreur" role="alert">${message}</p>
      <div class="dialogue-actions"><button type="button" @click=${() => dialogue.fermer()}>Fermer</button></div>
    `,
  });
  return dialogue;
}
