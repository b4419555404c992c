import { html, nothing, type TemplateResult } from 'lit-html';
import { live } from 'lit-html/directives/live.js';
import type { Assistant } from './assistant';
import { LONGUEUR_MAX } from './longueurs';
import { rangee } from './rangee';
import { blocEchelle } from './bloc-echelle';
import { champLivrables } from './champ-livrables';
import { champEleves, champPromotions } from './champ-promotions';
import { champRattachement } from './champ-rattachement';
import { champDates, champSemestre } from './champ-semestre';

// Step 1, "L'évaluation": identification, context, place in the referential, scale.

function champEnseignants(a: Assistant): TemplateResult {
  const F = a.F;
  const noms = [...new Set([...a.etat.DATA.enseignants.map((e) => e.nom), ...F.profs].filter((n) => n && n.trim()))];
  const basculer = (nom: string) => a.modifier((F) => {
    F.profs = F.profs.includes(nom) ? F.profs.filter((n) => n !== nom) : [...F.profs, nom];
    F.prof = F.profs.join(', ');
  });
  return html`<fieldset class="champ">
    <legend>Enseignant·es</legend>
    <div class="puces">
      ${noms.map((nom) => html`<button type="button" class="puce" aria-pressed=${F.profs.includes(nom) ? 'true' : 'false'}
        @click=${() => basculer(nom)}>${nom}</button>`)}
    </div>
    ${a.etat.DATA.enseignants.length ? nothing : html`<p class="indice">Ajoute les enseignants dans Mon établissement › Enseignants.</p>`}
  </fieldset>`;
}

export function etapeEvaluation(a: Assistant): TemplateResult {
  const F = a.F;
  const texte = (cle: 'titre' | 'consignes') => (e: Event) => a.modifier((F) => {
    F[cle] = (e.target as HTMLInputElement | HTMLTextAreaElement).value;
  });
  return html`<section class="panneau" aria-labelledby="titre-etape-1">
    <h2 id="titre-etape-1">L'évaluation</h2>
    <fieldset class="groupe">
      <legend>Identification</legend>
      <label class="champ">Intitulé de l'évaluation
        <input type="text" class="titre-fiche" maxlength=${LONGUEUR_MAX.titre} placeholder="Évaluation intermédiaire — …" .value=${live(F.titre)} @input=${texte('titre')} />
      </label>
      <label class="champ">Consignes données aux élèves
        <textarea rows="3" maxlength=${LONGUEUR_MAX.consignes} .value=${live(F.consignes)} @input=${texte('consignes')}></textarea>
      </label>
      ${champLivrables(a)}
    </fieldset>
    <fieldset class="groupe">
      <legend>Contexte</legend>
      ${champPromotions(a)}
      ${champDates(a)}
      ${a.moduleEleves ? champEleves(a) : nothing}
      ${champSemestre(a)}
      ${champEnseignants(a)}
    </fieldset>
    <fieldset class="groupe">
      <legend>Rattachement au référentiel</legend>
      ${champRattachement(a)}
    </fieldset>
    ${blocEchelle(a)}
    ${rangee(a, {
      indice: F.livrables.length ? '' : 'Choisis au moins un livrable pour pouvoir les associer à l\'étape 3.',
      enregistrer: ['Enregistrer', 1],
      suivant: ['Choisir les compétences →', 2],
    })}
  </section>`;
}
