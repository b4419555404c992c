import { html, type TemplateResult } from 'lit-html';
import { live } from 'lit-html/directives/live.js';
import { LIBELLE_ARME, type Armement } from '../commun/armement';
import { frDate } from '../commun/dates';
import type { Etat } from '../etat/etat';
import { mentionsDuNom, nomsDiplomes } from '../referentiel/edition';
import { dipLabel, diplomeDe } from '../referentiel/nommage';
import type { Donnees, Kind } from '../referentiel/types';
import { etatVersions } from '../referentiel/versions';
import { sansAccents } from '../../../src/commun/texte';
import type { EtatExplorateur } from './explorer';

// What the panes of the tab share: the state container, the arming of deletions, navigation between
// panes, and the diploma-mention bar with its state badge.

export type Volet = 'explorer' | 'definir' | 'constituer';
export type Etape = 1 | 2 | 3 | 4;

export interface ContexteReferentiel {
  etat: Etat;
  readonly racine: HTMLElement;
  armement: Armement;
  readonly definir: { kind: Kind; filtre: string };
  readonly constituer: { etape: Etape; filtreSem: string; date: string; note: string };
  readonly explorateur: EtatExplorateur;
  /** Structural changes repaint the tab; keystrokes never do. */
  peindre(): void;
  annoncer(texte: string): void;
  changerVolet(volet: Volet): void;
  ouvrirDefinir(kind: Kind, filtre?: string): void;
  ouvrirConstituer(etape?: Etape): void;
  choisirMention(id: string): void;
}

export const libelleActif = (c: ContexteReferentiel): string => dipLabel(diplomeDe(c.etat.DATA, c.etat.DATA.activeDiplome));

/** A change of the working view, written back into the referential; keystrokes do not repaint. */
export function changerVue(c: ContexteReferentiel, changer: (data: Donnees) => unknown, repeindre = true): void {
  c.etat.donnees.modifier(changer, { repeindre });
}

/** A change of the dictionary or of the stored referential: the view is rebuilt from them. */
export function changerReferentiel<R>(c: ContexteReferentiel, changer: (data: Donnees) => R, repeindre = true): R {
  return c.etat.donnees.modifier(changer, { repeindre, depuisDico: true });
}

/**
 * Lists used as menus (pick an item, act, back to the prompt) are drawn anew after each pick: WebKit
 * does not report a pick at the index picked last when the value was reset by script in between.
 */
export const menus = { tirage: 0 };

export function choixMenu(e: Event): string {
  const v = valeurDe(e);
  menus.tirage++;
  return v;
}

export const valeurDe = (e: Event): string => (e.target as HTMLInputElement).value;

/** A destructive button: the first click arms it ("Confirmer"), a later second click acts. */
export function boutonArme(c: ContexteReferentiel, cle: string, libelle: string, action: () => void, titre?: string): TemplateResult {
  const arme = c.armement.estArme(cle);
  return html`<button type="button" class="supprimer ${arme ? 'arme' : ''}" data-arme=${cle} title=${titre ?? libelle}
    @click=${() => { if (c.armement.cliquer(cle)) action(); }}>${arme ? LIBELLE_ARME : libelle}</button>`;
}

export interface Badge { classe: string; texte: string; resume: string }

/** The state of the active referential, as the badge and the step summary word it. */
export function badgeReferentiel(c: ContexteReferentiel, diplomeId = c.etat.DATA.activeDiplome): Badge {
  const e = etatVersions(c.etat.DATA, diplomeId);
  switch (e.etat) {
    case 'jamais': return { classe: 'jamais', texte: 'Jamais validé — brouillon', resume: 'jamais validé' };
    case 'a-jour': return { classe: 'a-jour', texte: 'À jour · version du ' + frDate(e.date), resume: 'à jour · ' + frDate(e.date) };
    case 'modifie': return { classe: 'modifie', texte: 'Modifié depuis la version du ' + frDate(e.date), resume: 'modifié depuis le ' + frDate(e.date) };
  }
}

/** "Diplôme" and "Mention" choices; `badge` follows them. */
export function barreMention(c: ContexteReferentiel, badge: TemplateResult): TemplateResult {
  const { DATA } = c.etat;
  const actif = diplomeDe(DATA, DATA.activeDiplome);
  const cleActive = sansAccents((actif?.nom ?? '').trim());
  const noms = nomsDiplomes(DATA);
  const mentions = mentionsDuNom(DATA, cleActive);
  return html`<div class="barre-mention">
    <label class="champ"><span>Diplôme</span>
      <select class="choix-diplome" @change=${(e: Event) => {
        const premiere = mentionsDuNom(DATA, valeurDe(e))[0];
        if (premiere) c.choisirMention(premiere.id);
        else c.peindre();
      }}>
        ${noms.map((n) => html`<option value=${n.cle} .selected=${live(n.cle === cleActive)}>${n.nom.trim() || '—'}</option>`)}
      </select>
    </label>
    <label class="champ"><span>Mention</span>
      <select class="choix-mention" @change=${(e: Event) => c.choisirMention(valeurDe(e))}>
        ${mentions.map((d) => html`<option value=${d.id} .selected=${live(d.id === DATA.activeDiplome)}>${d.mention.trim() || 'sans mention'}</option>`)}
      </select>
    </label>
    ${badge}
  </div>`;
}
