import { live } from 'lit-html/directives/live.js';
import { html, type TemplateResult } from 'lit-html';
import { completerPersonne } from '../etablissement/personnes';
import { ajouterEnseignant, choisirMoi, modifierEnseignant, supprimerEnseignant } from './actions/enseignants';
import { boutonArme, compte, panneauEditeur, valeurDe, type Contexte } from './editeur';

// Pane "Enseignants", with the user's own record ("C'est moi").

const AIDE = "Proposés dans le champ « Enseignant·es » de l'étape 1. « C'est moi » désigne l'utilisateur de ORVEL : sa répartition de service cadre la page Progression, et il est coché d'office dans une nouvelle évaluation.";

export function paneEnseignants(c: Contexte): TemplateResult {
  const { DATA } = c.etat;
  const enseignants = DATA.enseignants.map((e) => completerPersonne(e));
  return panneauEditeur({
    cle: 'enseignants',
    titre: 'Enseignants',
    compte: compte(enseignants.length, 'enseignant'),
    actions: html`<button type="button" class="ajouter" @click=${() => {
      const e = ajouterEnseignant(c.etat);
      c.peindreEtFocaliser('prenom-' + e.id);
    }}>+ Ajouter</button>`,
    colonnes: ["C'est moi", 'Prénom', 'Nom', ''],
    lignes: enseignants.map((e) => html`<div class="ligne" role="row" data-enseignant=${e.id}>
      <input type="radio" class="moi" name="enseignant-moi" aria-label="C'est moi" .checked=${live(e.id === DATA.moi)}
        @change=${() => c.annoncer(choisirMoi(c.etat, e))} />
      <input type="text" class="prenom" aria-label="Prénom" placeholder="Camille" data-focus=${'prenom-' + e.id} .value=${live(e.prenom)}
        @input=${(ev: Event) => modifierEnseignant(c.etat, e, 'prenom', valeurDe(ev))} />
      <input type="text" class="nom-famille" aria-label="Nom" placeholder="Durand" .value=${live(e.nomFam)}
        @input=${(ev: Event) => modifierEnseignant(c.etat, e, 'nomFam', valeurDe(ev))} />
      ${boutonArme(c, 'enseignant:' + e.id, 'Supprimer', () => { supprimerEnseignant(c.etat, e); c.peindre(); })}
    </div>`),
    aide: AIDE,
  });
}
