import { html, nothing, type TemplateResult } from 'lit-html';
import { LIBELLE_ARME, type Armement } from '../commun/armement';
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
