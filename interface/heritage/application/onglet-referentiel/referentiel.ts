import './referentiel.css';
import { html, render, type TemplateResult } from 'lit-html';
import { Armement } from '../commun/armement';
import { message } from '../commun/message';
import type { Etat } from '../etat/etat';
import { EVENEMENT_VUE_OUVERTE } from '../onglets/barre-onglets';
import type { Kind } from '../referentiel/types';
import { paneConstituer } from './constituer';
import type { ContexteReferentiel, Etape, Volet } from './contexte';
import { paneDefinir } from './definir';
import { etatExplorateurInitial, paneExplorer } from './explorer';

// The tab "Référentiel": the explorer, the dictionary and the composition of the active mention.

export const REF_PANES: readonly { cle: Volet; titre: string }[] = [
  { cle: 'explorer', titre: 'Explorer' },
  { cle: 'definir', titre: 'Définir' },
  { cle: 'constituer', titre: 'Constituer' },
];

export class OngletReferentiel implements ContexteReferentiel {
  volet: Volet = 'explorer';
  readonly definir = { kind: 'ues' as Kind, filtre: '' };
  readonly constituer = { etape: 1 as Etape, filtreSem: '', date: '', note: '' };
  readonly explorateur = etatExplorateurInitial();
  readonly armement = new Armement(() => this.peindre());

  constructor(
    readonly etat: Etat,
    readonly racine: HTMLElement,
  ) {
    etat.surRepeinte(() => {
      if (this.visible()) this.peindre();
    });
    racine.addEventListener(EVENEMENT_VUE_OUVERTE, (e) => {
      const volet = (e as CustomEvent<{ volet?: Volet; kind?: Kind } | null>).detail;
      if (volet?.volet === 'definir') this.ouvrirDefinir(volet.kind ?? this.definir.kind);
      else if (volet?.volet) this.changerVolet(volet.volet);
      else this.peindre();
    });
  }

  private visible(): boolean {
    return !this.racine.hidden && this.racine.isConnected;
  }

  peindre(): void {
    render(this.vue(), this.racine);
  }

  annoncer(texte: string): void {
    message(texte);
  }

  changerVolet(volet: Volet): void {
    this.armement.desarmer();
    this.volet = volet;
    this.peindre();
    window.scrollTo(0, 0);
  }

  ouvrirDefinir(kind: Kind, filtre = ''): void {
    this.definir.kind = kind;
    this.definir.filtre = filtre;
    this.changerVolet('definir');
    this.racine.querySelector<HTMLInputElement>('.filtre-dico')?.scrollIntoView?.({ block: 'nearest' });
  }

  ouvrirConstituer(etape?: Etape): void {
    if (etape) this.constituer.etape = etape;
    this.changerVolet('constituer');
  }

  /** Another diploma-mention becomes active: the view is written back into the old one and rebuilt. */
  choisirMention(id: string): void {
    const { DATA } = this.etat;
    if (id === DATA.activeDiplome || !DATA.diplomes.some((d) => d.id === id)) return;
    this.explorateur.filtre = null;
    this.armement.desarmer();
    this.etat.donnees.modifier((data) => { data.activeDiplome = id; });
  }

  private contenu(): TemplateResult {
    switch (this.volet) {
      case 'explorer': return paneExplorer(this);
      case 'definir': return paneDefinir(this);
      case 'constituer': return paneConstituer(this);
    }
  }

  private vue(): TemplateResult {
    return html`<div class="onglet-referentiel">
      <nav class="volets" aria-label="Volets du référentiel">
        ${REF_PANES.map((p) => html`<button type="button" data-volet=${p.cle} aria-pressed=${p.cle === this.volet ? 'true' : 'false'}
          @click=${() => this.changerVolet(p.cle)}>${p.titre}</button>`)}
      </nav>
      <div class="volet">${this.contenu()}</div>
    </div>`;
  }
}

export function monterReferentiel(etat: Etat, racine: HTMLElement): OngletReferentiel {
  const onglet = new OngletReferentiel(etat, racine);
  if (!racine.hidden) onglet.peindre();
  return onglet;
}
