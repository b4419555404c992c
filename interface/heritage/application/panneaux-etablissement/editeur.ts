import { html, nothing, type TemplateResult } from 'lit-html';
import { live } from 'lit-html/directives/live.js';
import { LIBELLE_ARME, type Armement } from '../commun/armement';
import { verifierTexte, type RegleTexte } from '../etablissement/saisies';
import type { Identite } from '../../../src/identite/identite';
import type { Etat } from '../etat/etat';

// What every pane of "Mon établissement" receives, and the editor panel they share: a title, a
// count, actions, column titles, one row per record (or "Rien pour l'instant."), and a help note.

export interface Contexte {
  etat: Etat;
  armement: Armement;
  /** Structural changes repaint the tab; keystrokes never do. */
  peindre(): void;
  /** Repaints, then gives the focus to the element carrying this data-focus value. */
  peindreEtFocaliser(cle: string): void;
  annoncer(texte: string): void;
  /** The user's identity, as the shell stored it; null when it cannot be read. */
  identite(): Identite | null;
}

export interface PanneauEditeur {
  cle: string;
  titre: string;
  compte?: string;
  actions?: TemplateResult;
  colonnes: readonly string[];
  lignes: readonly TemplateResult[];
  aide?: TemplateResult | string;
  /** Between the title and the rows. */
  avant?: TemplateResult;
  apres?: TemplateResult;
}

export function panneauEditeur(p: PanneauEditeur): TemplateResult {
  return html`<section class="panneau-editeur panneau-${p.cle}">
    <header class="panneau-tete">
      <h2>${p.titre}</h2>
      ${p.compte !== undefined ? html`<span class="compte">${p.compte}</span>` : nothing}
      <div class="panneau-actions">${p.actions ?? nothing}</div>
    </header>
    ${p.avant ?? nothing}
    <div class="grille grille-${p.cle}" role="table">
      <div class="ligne ligne-titres" role="row">${p.colonnes.map((c) => html`<span role="columnheader">${c}</span>`)}</div>
      ${p.lignes.length ? p.lignes : html`<p class="vide">Rien pour l'instant.</p>`}
    </div>
    ${p.apres ?? nothing}
    ${p.aide ? html`<p class="note-aide">${p.aide}</p>` : nothing}
  </section>`;
}

/** A destructive button: the first click arms it ("Confirmer"), the second on the same button acts. */
export function boutonArme(c: Contexte, cle: string, libelle: string, action: () => void, classe = 'supprimer'): TemplateResult {
  const arme = c.armement.estArme(cle);
  return html`<button type="button" class="${classe} ${arme ? 'arme' : ''}" data-arme=${cle}
    @click=${() => { if (c.armement.cliquer(cle)) action(); }}>${arme ? LIBELLE_ARME : libelle}</button>`;
}

export const valeurDe = (e: Event): string => (e.target as HTMLInputElement).value;

/** "3 mentions", "1 mention", "0 mention". */
export function compte(n: number, mot: string): string {
  return `${n} ${mot}${n >= 2 ? 's' : ''}`;
}

export interface ChampTexte extends RegleTexte {
  classe: string;
  etiquette: string;
  valeur: string;
  placeholder?: string;
  focus?: string;
  /** Other attributes the caller reads back, such as `data-code-de`. */
  code?: string;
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
      data-code-de=${o.code ?? nothing} .value=${live(o.valeur)} ?aria-invalid=${live(false)} @input=${saisir} />
    <span class="erreur-champ" role="alert" ?hidden=${live(true)}></span>
  </span>`;
}
