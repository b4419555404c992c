import { live } from 'lit-html/directives/live.js';
import { html, nothing, type TemplateResult } from 'lit-html';
import { anneeScolaire } from '../etablissement/annee-scolaire';
import { promoAnneeAt, promoShort } from '../etablissement/cohortes';
import { promoDuree } from '../etablissement/promotions';
import type { Promo } from '../etablissement/types';
import type { Personne } from '../etablissement/personnes';
import { dipLabel } from '../referentiel/nommage';
import {
  ajouterEleves, changerDiplomePromo, deplacerEleve, fixerDebut, modifierEleve, nouvellePromo, promosTriees,
  retirerEleve, supprimerPromo,
} from './actions/promotions';
import { boutonArme, compte, panneauEditeur, valeurDe, type Contexte } from './editeur';

// Pane "Promotions": cohorts followed from entry to exit, and, with the module "Élèves", their students.

const AIDE = "Une promotion suit un groupe d'un diplôme et d'une mention de son entrée à sa sortie. Choisis d'abord le diplôme et la mention, puis l'année de début : le nom se compose seul avec le code du diplôme, l'année de début et l'année de fin, qui dépend de la durée du diplôme (Diplômes et mentions) — DNO-2025-2028 pour un DN MADE mention Objet en trois ans commencé en 2025. L'année de formation se déduit de l'année scolaire, et l'étape 1 de l'évaluation propose les promotions de la mention active.";
const AIDE_ELEVES = " Ouvre « élèves » pour gérer la liste : renommer, retirer, ajouter plusieurs noms d'un coup, ou faire passer un élève dans une autre promotion, y compris d'une autre mention. Ses résultats déjà saisis restent attachés aux évaluations de son ancienne promotion.";
const AIDE_SANS_ELEVES = " Le module « Élèves et promotions » (Paramètres) permet en plus de gérer la liste des élèves de chaque promotion.";

/** The state of the tab this pane needs: which promotion shows its students. */
export interface EtatPromotions {
  promoOuverte: string | null;
}

function etatEn(c: Contexte, p: Promo, as: string): string {
  const a = promoAnneeAt(c.etat.ecole(), p, as);
  if (a < 1) return 'à venir';
  if (a > promoDuree(c.etat.DATA, p)) return 'terminée';
  return `${promoShort(c.etat.ecole(), p)} · Année ${a}`;
}

function choixPromotion(c: Contexte, p: Promo, s: Personne): TemplateResult {
  const { DATA, promos } = c.etat;
  const groupes = DATA.diplomes
    .map((d) => ({ d, liste: promos.filter((x) => x.diplomeId === d.id) }))
    .filter((g) => g.liste.length);
  return html`<select class="promotion-eleve" aria-label="Promotion de l'élève" title="Changer de promotion, ou de mention"
    @change=${(e: Event) => {
      const texte = deplacerEleve(c.etat, p, s, valeurDe(e));
      if (texte) c.annoncer(texte);
      c.peindre();
    }}>
    ${groupes.map((g) => html`<optgroup label=${dipLabel(g.d)}>
      ${g.liste.map((x) => html`<option value=${x.id} .selected=${live(x === p)}>${x.nom}</option>`)}
    </optgroup>`)}
  </select>`;
}

function eleves(c: Contexte, p: Promo): TemplateResult {
  return html`<div class="eleves" data-eleves-de=${p.id}>
    ${p.liste.length
      ? p.liste.map((s) => html`<div class="ligne" role="row" data-eleve=${s.id}>
          <input type="text" class="prenom" aria-label="Prénom" placeholder="Prénom" .value=${live(s.prenom)}
            @input=${(e: Event) => modifierEleve(c.etat, p, s, 'prenom', valeurDe(e))} />
          <input type="text" class="nom-famille" aria-label="Nom" placeholder="Nom" .value=${live(s.nomFam)}
            @input=${(e: Event) => modifierEleve(c.etat, p, s, 'nomFam', valeurDe(e))} />
          ${choixPromotion(c, p, s)}
          ${boutonArme(c, 'eleve:' + s.id, 'Retirer', () => { retirerEleve(c.etat, p, s); c.peindre(); })}
        </div>`)
      : html`<p class="vide">Aucun élève dans cette promotion.</p>`}
    <div class="ajout-eleves">
      <textarea class="nouveaux-eleves" rows="4" data-focus=${'eleves-' + p.id}
        placeholder="Ajouter des élèves — un par ligne : prénom puis nom, ou deux colonnes Prénom / Nom collées d'un tableur"></textarea>
      <button type="button" class="ajouter-eleves" @click=${(e: Event) => {
        const champ = (e.currentTarget as HTMLElement).closest('.ajout-eleves')!.querySelector('textarea')!;
        if (ajouterEleves(c.etat, p, champ.value)) champ.value = '';
        c.peindreEtFocaliser('eleves-' + p.id);
      }}>Ajouter</button>
    </div>
  </div>`;
}

export function panePromotions(c: Contexte, ouvert: EtatPromotions): TemplateResult {
  const { etat } = c;
  const as = anneeScolaire(null, etat.aujourdhui());
  const moduleEleves = etat.MOD.eleves === true;
  const liste = promosTriees(etat);
  const colonnes = ['Diplôme · mention', 'Début', 'Promotion', 'En ' + as, ...(moduleEleves ? ['Élèves'] : []), ''];
  return panneauEditeur({
    cle: 'promos',
    titre: 'Promotions',
    compte: compte(liste.length, 'promotion'),
    actions: html`<button type="button" class="ajouter" @click=${() => {
      const p = nouvellePromo(etat);
      c.peindreEtFocaliser('diplome-' + p.id);
    }}>+ Promotion</button>`,
    colonnes,
    lignes: liste.map((p) => {
      const ouverte = moduleEleves && ouvert.promoOuverte === p.id;
      const n = p.liste.length;
      return html`<div class="ligne ${moduleEleves ? 'avec-eleves' : ''}" role="row" data-promo=${p.id}>
        <select class="diplome-promo" aria-label="Diplôme · mention" data-focus=${'diplome-' + p.id}
          @change=${(e: Event) => { changerDiplomePromo(etat, p, valeurDe(e)); c.peindre(); }}>
          ${etat.DATA.diplomes.map((d) => html`<option value=${d.id} .selected=${live(d.id === p.diplomeId)}>${dipLabel(d)}</option>`)}
        </select>
        <input type="number" class="debut" aria-label="Début" min="2000" max="2100" step="1" .value=${live(String(p.debut))}
          @change=${(e: Event) => { fixerDebut(etat, p, valeurDe(e)); c.peindre(); }} />
        <output class="nom-promo" title=${`Code du diplôme · début · fin (${promoDuree(etat.DATA, p)} ans)`}>${p.nom}</output>
        <span class="etat-promo">${etatEn(c, p, as)}</span>
        ${moduleEleves
          ? html`<button type="button" class="ouvrir-eleves" aria-expanded=${ouverte ? 'true' : 'false'} @click=${() => {
              ouvert.promoOuverte = ouverte ? null : p.id;
              c.peindre();
            }}>${compte(n, 'élève')} ${ouverte ? '▴' : '▾'}</button>`
          : nothing}
        ${boutonArme(c, 'promo:' + p.id, 'Supprimer', () => { supprimerPromo(etat, p); c.peindre(); })}
      </div>
      ${ouverte ? eleves(c, p) : nothing}`;
    }),
    aide: AIDE + (moduleEleves ? AIDE_ELEVES : AIDE_SANS_ELEVES),
  });
}
