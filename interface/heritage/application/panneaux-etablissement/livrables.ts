import { html, type TemplateResult } from 'lit-html';
import { LIMITES } from '../etablissement/saisies';
import { ajouterLivrableCatalogue, listeOrigine, modifierLivrable, NATURES, supprimerLivrable } from './actions/livrables';
import { champTexte } from './champ-texte';
import { boutonArme, compte, panneauEditeur, type Contexte } from './editeur';

// Pane "Livrables": the catalogue proposed in step 1 of an assessment.

export function paneLivrables(c: Contexte): TemplateResult {
  const liste = c.etat.DATA.livrables;
  return panneauEditeur({
    cle: 'livrables',
    titre: 'Livrables',
    compte: compte(liste.length, 'livrable'),
    actions: html`<button type="button" class="ajouter" @click=${() => {
      ajouterLivrableCatalogue(c.etat);
      c.peindreEtFocaliser('livrable-' + (liste.length - 1));
    }}>+ Ajouter</button>
    ${boutonArme(c, 'livrables:origine', "Liste d'origine", () => {
      listeOrigine(c.etat);
      c.annoncer("Liste d'origine rétablie.");
      c.peindre();
    }, 'liste-origine')}`,
    colonnes: ['Nom', 'Nature', ''],
    lignes: liste.map((l, i) => html`<div class="ligne" role="row" data-livrable=${i}>
      ${champTexte({ classe: 'nom', etiquette: 'Nom', focus: 'livrable-' + i, valeur: l.nom, max: LIMITES.livrable, nom: true,
        enregistrer: (v) => modifierLivrable(c.etat, l, 'nom', v) })}
      ${champTexte({ classe: 'nature', etiquette: 'Nature', liste: 'natures-livrables', placeholder: 'Écrit, oral, plastique…', valeur: l.type,
        max: LIMITES.nature, nom: true, enregistrer: (v) => modifierLivrable(c.etat, l, 'type', v) })}
      ${boutonArme(c, 'livrable:' + i, 'Supprimer', () => { supprimerLivrable(c.etat, l); c.peindre(); })}
    </div>`),
    apres: html`<datalist id="natures-livrables">${NATURES.map((n) => html`<option value=${n}></option>`)}</datalist>`,
    aide: 'Proposés à l\'étape 1 de l\'évaluation ; un livrable hors liste s\'ajoute ici automatiquement.',
  });
}
