import { html, nothing, type TemplateResult } from 'lit-html';
import { live } from 'lit-html/directives/live.js';
import { dateCourteFr, lireDateFr } from './dates';

// The one date field of the screens: typed and shown as jj/mm/aaaa whatever the system's locale,
// stored as an ISO date. A text that is not a date is said under the field and changes nothing.

export interface OptionsSaisieDate {
  /** ISO date, or "" for none. */
  valeur: string;
  /** Called with the new ISO date, or "" when the field is emptied. */
  changer: (iso: string) => void;
  /** The earliest date accepted, ISO. */
  min?: string;
  desactive?: boolean;
  classe?: string;
  /** The field's name when no label encloses it. */
  libelle?: string;
}

export function saisieDate(o: OptionsSaisieDate): TemplateResult {
  return html`<span class="saisie-date">
    <input type="text" class=${o.classe ?? nothing} inputmode="numeric" autocomplete="off" placeholder="jj/mm/aaaa"
      maxlength="10" aria-label=${o.libelle ?? nothing} ?disabled=${o.desactive === true}
      .value=${live(dateCourteFr(o.valeur))} @change=${(e: Event) => valider(e.target as HTMLInputElement, o)} />
    <span class="saisie-date-erreur" role="alert"></span>
  </span>`;
}

function valider(champ: HTMLInputElement, o: OptionsSaisieDate): void {
  const saisi = champ.value.trim();
  const iso = lireDateFr(saisi);
  const erreur =
    iso === null
      ? `« ${saisi} » n'est pas une date : saisissez-la en jj/mm/aaaa, par exemple 14/09/2026.`
      : iso && o.min && iso < o.min
        ? `La date doit être au plus tôt le ${dateCourteFr(o.min)}.`
        : '';
  const zone = champ.parentElement?.querySelector('.saisie-date-erreur');
  if (zone) zone.textContent = erreur;
  if (erreur) champ.setAttribute('aria-invalid', 'true');
  else champ.removeAttribute('aria-invalid');
  if (erreur || iso === null) {
    champ.value = dateCourteFr(o.valeur);
    return;
  }
  champ.value = dateCourteFr(iso);
  if (iso !== o.valeur) o.changer(iso);
}
