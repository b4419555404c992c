import './mon-etablissement.css';
import { html, render, type TemplateResult } from 'lit-html';
import { cleIdentite, lireIdentite, type Identite } from '../../../src/identite/identite';
import { Armement } from '../commun/armement';
import { message } from '../commun/message';
import type { Etat } from '../etat/etat';
import { EVENEMENT_VUE_OUVERTE } from '../onglets/barre-onglets';
import { paneDiplomes } from './diplomes-et-mentions';
import type { Contexte } from './editeur';
import { paneEnseignants } from './enseignants';
import { paneEtablissement } from './etablissement';
import { paneLivrables } from './livrables';
import { panePromotions, type EtatPromotions } from './promotions';
import { paneRepartition, type EtatRepartition } from './repartition-de-service';

// The tab "Mon établissement": six panes shown one at a time, "Diplômes et mentions" first.

export type ClePanneau = 'etab' | 'diplome' | 'enseignants' | 'promos' | 'affect' | 'livrables';

export const ORG_PANES: readonly { cle: ClePanneau; titre: string }[] = [
  { cle: 'etab', titre: 'Établissement' },
  { cle: 'diplome', titre: 'Diplômes et mentions' },
  { cle: 'enseignants', titre: 'Enseignants' },
  { cle: 'promos', titre: 'Promotions' },
  { cle: 'affect', titre: 'Répartition de service' },
  { cle: 'livrables', titre: 'Livrables' },
];

export class MonEtablissement implements Contexte {
  panneau: ClePanneau = 'diplome';
  readonly armement = new Armement(() => this.peindre());
  /** Pane state kept while the application runs. */
  readonly choix: EtatPromotions & EtatRepartition = { promoOuverte: null, anneeService: null, promoService: null, ajout: null };

  constructor(
    readonly etat: Etat,
    readonly racine: HTMLElement,
  ) {
    // Another screen's structural change shows here the next time the tab is visible.
    etat.surRepeinte(() => {
      if (this.visible()) this.peindre();
    });
    racine.addEventListener(EVENEMENT_VUE_OUVERTE, () => this.peindre());
  }

  private visible(): boolean {
    return !this.racine.hidden && this.racine.isConnected;
  }

  changerPanneau(cle: ClePanneau): void {
    this.armement.desarmer();
    this.panneau = cle;
    this.peindre();
    window.scrollTo(0, 0);
  }

  peindre(): void {
    render(this.vue(), this.racine);
  }

  peindreEtFocaliser(cle: string): void {
    this.peindre();
    this.racine.querySelector<HTMLElement>(`[data-focus="${CSS.escape(cle)}"]`)?.focus();
  }

  annoncer(texte: string): void {
    message(texte);
  }

  identite(): Identite | null {
    return lireIdentite(window.orvelPont?.stockage.getItem(cleIdentite));
  }

  private contenu(): TemplateResult {
    switch (this.panneau) {
      case 'etab': return paneEtablissement(this);
      case 'diplome': return paneDiplomes(this);
      case 'enseignants': return paneEnseignants(this);
      case 'promos': return panePromotions(this, this.choix);
      case 'affect': return paneRepartition(this, this.choix);
      case 'livrables': return paneLivrables(this);
    }
  }

  private vue(): TemplateResult {
    return html`<div class="mon-etablissement">
      <nav class="volets" aria-label="Volets de Mon établissement">
        ${ORG_PANES.map((p) => html`<button type="button" data-volet=${p.cle} aria-pressed=${p.cle === this.panneau ? 'true' : 'false'}
          @click=${() => this.changerPanneau(p.cle)}>${p.titre}</button>`)}
      </nav>
      <div class="volet">${this.contenu()}</div>
    </div>`;
  }
}

export function monterEtablissement(etat: Etat, racine: HTMLElement): MonEtablissement {
  const tab = new MonEtablissement(etat, racine);
  // A hidden tab is drawn when it is opened.
  if (!racine.hidden) tab.peindre();
  return tab;
}
