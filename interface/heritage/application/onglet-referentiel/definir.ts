import { html, nothing, type TemplateResult } from 'lit-html';
import { live } from 'lit-html/directives/live.js';
import { COULEUR_NEUTRE, KINDS, KIND_LBL } from '../referentiel/codes';
import { couleurSure } from '../referentiel/couleurs';
import { couleurValide, effacerDuDico, filtrerDico, nouvelElementDico } from '../referentiel/edition';
import type { Dico, Kind } from '../referentiel/types';
import { boutonArme, changerReferentiel, valeurDe, type ContexteReferentiel } from './contexte';

// Pane "Définir": the dictionary, each element once whatever the diploma. Every keystroke is stored
// at once without repainting, so the field keeps its focus and caret.

const AIDE = "« Définir » rassemble les éléments eux-mêmes, quel que soit le diplôme : un nom ou un intitulé modifié ici change partout où il sert. Quelle mention retient quoi ne se décide pas ici mais dans « Constituer », avec « + Ajouter au référentiel… » et « Retirer ». « Effacer » supprime l'élément de la définition et de tous les référentiels.";

const COLONNES: Record<Kind, readonly string[]> = {
  ues: ['Couleur', 'Code', 'Nom', ''],
  ecs: ['Couleur', 'Intitulé', ''],
  blocs: ['N°', 'Intitulé', ''],
  competences: ['Code', 'Intitulé', ''],
};

type Item = Dico[Kind][number] & Record<string, string>;

/** Stores one field of a dictionary item; the dictionary change shows in every mention and version. */
function modifier(c: ContexteReferentiel, item: Item, champ: string, valeur: string): void {
  changerReferentiel(c, () => { item[champ] = valeur; }, false);
}

function champTexte(c: ContexteReferentiel, item: Item, champ: string, etiquette: string, placeholder = ''): TemplateResult {
  return html`<input type="text" class="champ-${champ}" aria-label=${etiquette} placeholder=${placeholder} .value=${live(item[champ] ?? '')}
    @input=${(e: Event) => modifier(c, item, champ, valeurDe(e))} />`;
}

function champCouleur(c: ContexteReferentiel, item: Item): TemplateResult {
  return html`<input type="color" class="champ-couleur" aria-label="Couleur" .value=${live(couleurSure(item.couleur, COULEUR_NEUTRE).toLowerCase())}
    @input=${(e: Event) => {
      const v = valeurDe(e);
      if (couleurValide(v)) modifier(c, item, 'couleur', v);
    }} />`;
}

function ligne(c: ContexteReferentiel, k: Kind, item: Item): TemplateResult {
  let champs: TemplateResult;
  switch (k) {
    case 'ues':
      champs = html`${champCouleur(c, item)}${champTexte(c, item, 'code', 'Code', 'UE 1')}${champTexte(c, item, 'nom', 'Nom')}`;
      break;
    case 'ecs':
      champs = html`${champCouleur(c, item)}${champTexte(c, item, 'nom', 'Intitulé', "Intitulé de l'enseignement")}`;
      break;
    case 'blocs':
      champs = html`${champTexte(c, item, 'num', 'N°')}${champTexte(c, item, 'nom', 'Intitulé')}`;
      break;
    case 'competences':
      champs = html`${champTexte(c, item, 'code', 'Code')}
        <textarea rows="2" class="champ-libelle" aria-label="Intitulé" .value=${live(item.libelle ?? '')}
          @input=${(e: Event) => modifier(c, item, 'libelle', valeurDe(e))}></textarea>`;
      break;
  }
  return html`<div class="ligne" role="row" data-id=${item.id}>
    ${champs}
    ${boutonArme(c, `dico:${k}:${item.id}`, 'Effacer', () => {
      changerReferentiel(c, (data) => effacerDuDico(data, k, item.id));
    })}
  </div>`;
}

function nouveau(c: ContexteReferentiel, k: Kind): void {
  c.definir.filtre = '';
  changerReferentiel(c, (data) => nouvelElementDico(data, k), false);
  c.peindre();
  const derniere = [...document.querySelectorAll<HTMLElement>('.panneau-definir .grille .ligne[data-id]')].at(-1);
  derniere?.querySelector<HTMLElement>('input[type="text"], textarea')?.focus();
}

export function paneDefinir(c: ContexteReferentiel): TemplateResult {
  const { dico } = c.etat.DATA;
  const k = c.definir.kind;
  const tous = dico[k] as Item[];
  const montres = filtrerDico(tous, c.definir.filtre);
  const filtre = c.definir.filtre.trim() !== '';
  return html`<nav class="sortes" aria-label="Sortes d'éléments">
      ${KINDS.map((x) => html`<button type="button" data-kind=${x} aria-pressed=${x === k ? 'true' : 'false'} @click=${() => {
        c.definir.kind = x;
        c.definir.filtre = '';
        c.armement.desarmer();
        c.peindre();
      }}>${KIND_LBL[x]} <span class="compte">${dico[x].length}</span></button>`)}
    </nav>
    <section class="panneau-editeur panneau-definir">
      <header class="panneau-tete">
        <h2>Définir · ${KIND_LBL[k]}</h2>
        <span class="compte">${montres.length}${filtre ? ' / ' + tous.length : nothing}</span>
        <div class="panneau-actions">
          <input type="search" class="filtre-dico" placeholder="Filtrer…" aria-label="Filtrer" .value=${live(c.definir.filtre)}
            @input=${(e: Event) => { c.definir.filtre = valeurDe(e); c.peindre(); }} />
          <button type="button" class="nouveau" @click=${() => nouveau(c, k)}>+ Nouveau</button>
        </div>
      </header>
      <div class="grille grille-${k}" role="table">
        <div class="ligne ligne-titres" role="row">${COLONNES[k].map((t) => html`<span role="columnheader">${t}</span>`)}</div>
        ${montres.length ? montres.map((item) => ligne(c, k, item)) : html`<p class="vide">Rien pour l'instant.</p>`}
      </div>
      <p class="note-aide">${AIDE}</p>
    </section>`;
}
