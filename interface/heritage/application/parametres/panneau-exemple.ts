import { html, type TemplateResult } from 'lit-html';
import { chargerExemple } from '../exemple/exemple';
import type { ContexteReglages } from './contexte-reglages';

// Panel "Exemple": fills the school with fictitious data, then shows the list.

const AIDE =
  "Remplit une évaluation complète (semestre, livrables, compétences, regroupements, deux promotions et leurs élèves, résultats déjà saisis) pour voir l'application en situation, et ajoute trois évaluations dans « Mes évaluations ». L'évaluation en cours est remplacée.";
const INDICE = 'Données fictives : un rendu intermédiaire de projet en DN MADE 2 Objet, et une fiche de lecture en DN MADE 1.';

export function panneauExemple(c: ContexteReglages): TemplateResult {
  const charger = () => {
    const texte = chargerExemple(c.etat);
    document.getElementById('t-saved')?.click();
    c.annoncer(texte);
  };
  return html`<section class="panneau-reglages panneau-exemple">
    <header class="panneau-tete"><h2>Exemple</h2></header>
    <p class="note-aide">${AIDE}</p>
    <p class="actions-exemple"><button type="button" id="bDemo" @click=${charger}>Charger un exemple</button></p>
    <p class="note-aide">${INDICE}</p>
  </section>`;
}
