import { live } from 'lit-html/directives/live.js';
import { html, nothing, type TemplateResult } from 'lit-html';
import { completerPersonne, composerNom, type Personne } from '../etablissement/personnes';
import type { Enseignant } from '../referentiel/types';
import { idsEnDouble, LIMITES } from '../etablissement/saisies';
import { ajouterEnseignant, ajouterMoi, choisirMoi, identiteAProposer, modifierEnseignant, supprimerEnseignant } from './actions/enseignants';
import { champTexte } from './champ-texte';
import { boutonArme, compte, panneauEditeur, type Contexte } from './editeur';

// Pane "Enseignants", with the user's own record ("C'est moi").

const enDouble = (liste: readonly Personne[]) => idsEnDouble(liste, (e) => composerNom(e.prenom, e.nomFam));
const memes = (a: Set<string>, b: Set<string>) => a.size === b.size && [...a].every((x) => b.has(x));

const AIDE = "Proposés dans le champ « Enseignant·es » de l'étape 1. « C'est moi » désigne l'utilisateur de ORVEL : sa répartition de service cadre la page Progression, et il est coché d'office dans une nouvelle évaluation.";

export function paneEnseignants(c: Contexte): TemplateResult {
  const { DATA } = c.etat;
  const enseignants = DATA.enseignants.map((e) => completerPersonne(e));
  const doubles = enDouble(enseignants);
  const moi = identiteAProposer(c.identite(), enseignants, DATA.moi);
  // A name typed may make or end a duplicate: the marks follow, the fields keep the focus.
  const modifier = (e: Personne, champ: 'prenom' | 'nomFam', valeur: string) => {
    modifierEnseignant(c.etat, e as Enseignant, champ, valeur);
    if (!memes(enDouble(enseignants), doubles)) c.peindre();
  };
  return panneauEditeur({
    cle: 'enseignants',
    titre: 'Enseignants',
    compte: compte(enseignants.length, 'enseignant'),
    actions: html`<button type="button" class="ajouter" @click=${() => {
      const e = ajouterEnseignant(c.etat);
      c.peindreEtFocaliser('prenom-' + e.id);
    }}>+ Ajouter</button>`,
    avant: moi
      ? html`<p class="proposition-moi">Vous êtes ${moi.nom} : vous ajouter aux enseignants ?
          <button type="button" class="ajouter-moi" @click=${() => { c.annoncer(ajouterMoi(c.etat, moi)); c.peindre(); }}>M'ajouter</button></p>`
      : undefined,
    colonnes: ["C'est moi", 'Prénom', 'Nom', ''],
    lignes: enseignants.map((e) => html`<div class="ligne" role="row" data-enseignant=${e.id}>
      <input type="radio" class="moi" name="enseignant-moi" aria-label="C'est moi" .checked=${live(e.id === DATA.moi)}
        @change=${() => c.annoncer(choisirMoi(c.etat, e))} />
      ${champTexte({ classe: 'prenom', etiquette: 'Prénom', placeholder: 'Camille', focus: 'prenom-' + e.id, valeur: e.prenom, max: LIMITES.nomPersonne, nom: true,
        enregistrer: (v) => modifier(e, 'prenom', v) })}
      ${champTexte({ classe: 'nom-famille', etiquette: 'Nom', placeholder: 'Durand', valeur: e.nomFam, max: LIMITES.nomPersonne, nom: true,
        enregistrer: (v) => modifier(e, 'nomFam', v) })}
      ${boutonArme(c, 'enseignant:' + e.id, 'Supprimer', () => { supprimerEnseignant(c.etat, e); c.peindre(); })}
      ${doubles.has(e.id) ? html`<p class="doublon avertissement" role="note">Même nom qu'un autre enseignant : vérifiez qu'il ne figure pas deux fois.</p>` : nothing}
    </div>`),
    aide: AIDE,
  });
}
