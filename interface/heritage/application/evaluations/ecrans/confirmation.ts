import { html } from 'lit-html';
import { ouvrirDialogue } from '../../../../src/commun/dialogue';

// A modal question with two answers; Escape, the close button or a click on the backdrop answer no.

export function confirmer(o: { titre: string; question: string; non: string; oui: string }): Promise<boolean> {
  return new Promise((fini) => {
    let reponse = false;
    const dialogue = ouvrirDialogue({
      titre: o.titre,
      focus: '.bouton-oui',
      contenu: () => html`<p>${o.question}</p>
        <div class="boutons-dialogue">
          <button type="button" @click=${() => dialogue.fermer()}>${o.non}</button>
          <button type="button" class="principal bouton-oui" @click=${() => {
            reponse = true;
            dialogue.fermer();
          }}>${o.oui}</button>
        </div>`,
      surFermeture: () => fini(reponse),
    });
  });
}
