import { html } from 'lit-html';
import { ouvrirDialogue } from '../../../../src/commun/dialogue';
import { texte } from '../../commun/objets';
import type { Etat } from '../../etat/etat';
import { ficheCourante, modificationsNonEnregistrees, saveFiche } from '../enregistrement';

/**
 * Runs `suite`, which replaces or leaves the draft, once nothing typed would be lost: at once when
 * the draft holds nothing unsaved, else after the teacher chose to save it or to drop it.
 */
export function quitterBrouillon(etat: Etat, suite: (abandon: boolean) => void): void {
  if (!modificationsNonEnregistrees(etat)) return suite(false);
  const titre = texte(ficheCourante(etat).titre).trim();
  ouvrirDialogue({
    titre: 'Modifications non enregistrées',
    classe: 'dialogue-quitter-brouillon',
    focus: '.principal',
    contenu: (d) => html`
      <p>${titre ? `L'évaluation « ${titre} »` : "L'évaluation en cours"} contient des résultats, des observations ou des modifications qui ne sont pas enregistrés dans « Mes évaluations ».</p>
      <div class="dialogue-actions">
        <button type="button" @click=${() => d.fermer()}>Annuler</button>
        <button type="button" class="abandonner" @click=${() => (d.fermer(), suite(true))}>Abandonner ces modifications</button>
        <button type="button" class="principal" @click=${() => (d.fermer(), saveFiche(etat), suite(false))}>Enregistrer</button>
      </div>`,
  });
}
