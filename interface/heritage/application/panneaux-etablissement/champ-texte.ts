import './champ-texte.css';
import { html, nothing, type TemplateResult } from 'lit-html';
import { live } from 'lit-html/directives/live.js';
import { verifierTexte, type RegleTexte } from '../etablissement/saisies';

export interface ChampTexte extends RegleTexte {
  classe: string;
  etiquette: string;
  valeur: string;
  placeholder?: string;
  focus?: string;
  /** The mention whose code the field holds (`data-code-de`). */
  code?: string;
  /** The id of a datalist of suggestions. */
  liste?: string;
  enregistrer(valeur: string): void;
}

/**
 * A text field checked on every keystroke. A refused text is not stored: it stays in the field,
 * marked, with its reason just below, until the teacher corrects it. A repaint shows the stored
 * text again, which is always valid.
 */
export function champTexte(o: ChampTexte): TemplateResult {
  const saisir = (e: Event) => {
    const champ = e.target as HTMLInputElement;
    const erreur = verifierTexte(champ.value, o);
    const raison = champ.nextElementSibling as HTMLElement;
    if (erreur === null) champ.removeAttribute('aria-invalid');
    else champ.setAttribute('aria-invalid', 'true');
    raison.textContent = erreur ?? '';
    raison.hidden = erreur === null;
    if (erreur === null) o.enregistrer(champ.value);
  };
  return html`<span class="champ-verifie">
    <input type="text" class=${o.classe} aria-label=${o.etiquette} placeholder=${o.placeholder ?? ''} data-focus=${o.focus ?? nothing}
      data-code-de=${o.code ?? nothing} list=${o.liste ?? nothing} .value=${live(o.valeur)} ?aria-invalid=${live(false)} @input=${saisir} />
    <span class="erreur-champ" role="alert" ?hidden=${live(true)}></span>
  </span>`;
}
