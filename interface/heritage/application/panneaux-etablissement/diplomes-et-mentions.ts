import { live } from 'lit-html/directives/live.js';
import { ref } from 'lit-html/directives/ref.js';
import { html, render, type TemplateResult } from 'lit-html';
import { dipDuree } from '../etablissement/promotions';
import { LIMITES } from '../etablissement/saisies';
import { ouvrirVue } from '../onglets/barre-onglets';
import { autoDipCode, dipCode, dipLabel, diplomeDe } from '../referentiel/nommage';
import type { Diplome } from '../referentiel/types';
import {
  ajouterMention, choisirActif, fixerDuree, groupesDiplomes, modifierMention, modifierNiveau, nouveauDiplome,
  renommerDiplome, supprimerDiplome,
} from './actions/diplomes';
import { champTexte } from './champ-texte';
import { boutonArme, compte, panneauEditeur, valeurDe, type Contexte } from './editeur';

// Pane "Diplômes et mentions", and below it the referential settings (active mention, years).

const lien = (texte: string, volet: string) => html`<button type="button" class="lien-aide" data-volet=${volet}
  @click=${(e: Event) => ouvrirVue(e.currentTarget as Element, { vue: 'referentiel', volet, kind: 'ues' })}>${texte}</button>`;

const AIDE = html`Un diplôme peut porter plusieurs mentions : « + Mention » ajoute une mention dont le référentiel reprend celui de la mention précédente, avec les mêmes éléments du dictionnaire, pour que tu n'aies qu'à ajuster les variations (${lien('Référentiel › Dictionnaire', 'definir')}, ou les volets du référentiel une fois la mention active). Chaque mention a son propre référentiel : la mention active commande tout le reste, ce qui n'est retenu que dans les autres mentions n'apparaît ni dans les évaluations ni dans ${lien('la carte', 'explorer')}. Le code se compose tout seul (deux lettres du diplôme, une de la mention, sans séparateur : DN MADE mention Objet donne DNO) et sert à nommer les classes et les années (DNO1, DNO2…) — laisse-le vide pour qu'il suive, ou écris le tien.`;

const DUREES = [1, 2, 3, 4, 5] as const;
const libelleDuree = (k: number) => `${k} an${k >= 2 ? 's' : ''} · ${2 * k} sem.`;
const exempleCode = (d: Diplome) => autoDipCode(d.nom, d.mention) || 'DNO';

/**
 * Typing a name, a mention or a code changes the automatic code and the labels: the placeholders and
 * the referential settings follow at once, while the rows (grouped by name) wait for the next repaint.
 */
function rafraichirExemples(c: Contexte, mentions: readonly Diplome[]): void {
  for (const d of mentions) {
    const champ = document.querySelector<HTMLInputElement>(`input[data-code-de="${CSS.escape(d.id)}"]`);
    if (champ) champ.placeholder = exempleCode(d);
  }
  const hote = document.querySelector<HTMLElement>('.mon-etablissement .hote-reglages');
  if (hote) render(reglagesReferentiel(c), hote);
}

function groupe(c: Contexte, mentions: Diplome[], plusieurs: boolean): TemplateResult {
  const ids = mentions.map((d) => d.id);
  const premier = mentions[0]!;
  const duree = dipDuree(c.etat.DATA, premier.id);
  return html`<div class="groupe-diplome" role="rowgroup">
    <div class="tete-diplome">
      <label class="champ"><span>Diplôme</span>
        ${champTexte({ classe: 'nom-diplome', etiquette: 'Diplôme', placeholder: 'DN MADE', valeur: premier.nom, max: LIMITES.nomDiplome, nom: true,
          enregistrer: (v) => { renommerDiplome(c.etat, ids, v); rafraichirExemples(c, mentions); } })}
      </label>
      <label class="champ"><span>Durée</span>
        <select class="duree-diplome" @change=${(e: Event) => { fixerDuree(c.etat, ids, Number(valeurDe(e))); c.peindre(); }}>
          ${DUREES.map((k) => html`<option value=${k} .selected=${live(k === duree)}>${libelleDuree(k)}</option>`)}
        </select>
      </label>
      <span class="compte">${compte(mentions.length, 'mention')}</span>
      <button type="button" class="ajouter-mention" @click=${() => {
        const dip = ajouterMention(c.etat, ids);
        if (!dip) return;
        c.annoncer(`Mention ajoutée à ${premier.nom.trim() || 'ce diplôme'} — référentiel recopié`);
        c.peindreEtFocaliser('mention-' + dip.id);
      }}>+ Mention</button>
    </div>
    ${mentions.map((d) => html`<div class="ligne" role="row" data-diplome=${d.id}>
      ${champTexte({ classe: 'mention', etiquette: 'Mention', placeholder: 'Objet', focus: 'mention-' + d.id, valeur: d.mention ?? '', max: LIMITES.mention, nom: true,
        enregistrer: (v) => { modifierMention(c.etat, d.id, 'mention', v); rafraichirExemples(c, [d]); } })}
      ${champTexte({ classe: 'code', etiquette: 'Code', code: d.id, placeholder: exempleCode(d), valeur: d.code ?? '', max: LIMITES.codeDiplome, nom: true,
        enregistrer: (v) => { modifierMention(c.etat, d.id, 'code', v); rafraichirExemples(c, [d]); } })}
      ${plusieurs
        ? boutonArme(c, 'diplome:' + d.id, 'Supprimer', () => { supprimerDiplome(c.etat, d.id); c.peindre(); })
        : html`<span class="sans-action">—</span>`}
    </div>`)}
  </div>`;
}

function reglagesReferentiel(c: Contexte): TemplateResult {
  const { DATA } = c.etat;
  const actif = diplomeDe(DATA, DATA.activeDiplome);
  const code = dipCode(actif);
  const niveaux = DATA.niveaux.slice().sort((a, b) => a.annee - b.annee);
  return html`<section class="panneau-editeur panneau-reglages-referentiel">
    <header class="panneau-tete"><h2>Réglages du référentiel</h2></header>
    ${DATA.diplomes.length > 1
      ? html`<label class="champ"><span>Mention active</span>
          <select class="mention-active" @change=${(e: Event) => { choisirActif(c.etat, valeurDe(e)); c.peindre(); }}>
            ${DATA.diplomes.map((d) => html`<option value=${d.id} .selected=${live(d.id === DATA.activeDiplome)}>${dipLabel(d)}</option>`)}
          </select></label>`
      : html`<p class="mention-active">${dipLabel(actif)}</p>`}
    <fieldset class="champ annees-niveaux">
      <legend>Années et niveaux</legend>
      <p class="note-aide">L'identifiant d'une année suit le code du diplôme (DNO1, DNO2…) — laisse-le vide pour qu'il suive, ou écris le tien.</p>
      ${niveaux.map((n) => html`<div class="ligne">
        <span>Année ${n.annee}</span>
        ${champTexte({ classe: 'code-annee', etiquette: 'Identifiant de l’année ' + n.annee, placeholder: code + n.annee, valeur: n.code ?? '',
          max: LIMITES.codeAnnee, nom: true, enregistrer: (v) => modifierNiveau(c.etat, n.annee, 'code', v) })}
        ${champTexte({ classe: 'niveau-annee', etiquette: 'Niveau de l’année ' + n.annee, valeur: n.label ?? '',
          max: LIMITES.libelleNiveau, enregistrer: (v) => modifierNiveau(c.etat, n.annee, 'label', v) })}
      </div>`)}
    </fieldset>
  </section>`;
}

export function paneDiplomes(c: Contexte): TemplateResult {
  const { diplomes } = c.etat.DATA;
  const plusieurs = diplomes.length > 1;
  return html`${panneauEditeur({
    cle: 'diplome',
    titre: 'Diplômes et mentions',
    compte: compte(diplomes.length, 'mention'),
    actions: html`<button type="button" class="nouveau-diplome" @click=${() => {
      nouveauDiplome(c.etat);
      c.annoncer('Diplôme ajouté — son référentiel est vide');
      c.peindre();
    }}>+ Nouveau diplôme</button>`,
    colonnes: ['Mention', 'Code', ''],
    lignes: groupesDiplomes(diplomes).map((g) => groupe(c, g, plusieurs)),
    aide: AIDE,
  })}<div class="hote-reglages" ${ref((el) => { if (el) render(reglagesReferentiel(c), el as HTMLElement); })}></div>`;
}
