import { html, nothing, type TemplateResult } from 'lit-html';
import type { Assistant } from './assistant';

/** The row of buttons that ends each pane. */
export function rangee(a: Pick<Assistant, 'goStep' | 'enregistrer'>, contenu: {
  precedent?: [string, number];
  indice: string;
  enregistrer: [string, 1 | 2 | 3 | 4];
  suivant?: [string, number];
}): TemplateResult {
  return html`<div class="rangee-boutons">
    ${contenu.precedent ? html`<button type="button" @click=${() => a.goStep(contenu.precedent![1])}>${contenu.precedent[0]}</button>` : nothing}
    <span class="indice">${contenu.indice}</span>
    <button type="button" class="enregistrer" @click=${() => a.enregistrer(contenu.enregistrer[1])}>${contenu.enregistrer[0]}</button>
    ${contenu.suivant ? html`<button type="button" class="principal" @click=${() => a.goStep(contenu.suivant![1])}>${contenu.suivant[0]}</button>` : nothing}
  </div>`;
}
