import { html, type TemplateResult } from 'lit-html';
import { live } from 'lit-html/directives/live.js';
import { LIMITES } from '../etablissement/saisies';
import { champTexte } from '../panneaux-etablissement/champ-texte';
import type { ContexteReglages } from './contexte-reglages';
import { AUTRE, choixVocabulaire, CRIT_PRESETS } from './vocabulaire';

// Panel "Vocabulaire": the name of the evaluation field of each assessment line.

const AIDE = "Le nom du champ d'évaluation rempli pour chaque ligne de l'évaluation à l'étape 3, repris en tête de colonne dans le Word et l'Excel.";

export function panneauVocabulaire(c: ContexteReglages): TemplateResult {
  const { PREFS } = c.etat;
  const choix = c.autreChoisi ? AUTRE : choixVocabulaire(PREFS);
  const enregistrer = (nom: string) => {
    c.etat.preferences.modifier((prefs) => {
      prefs.critLabel = nom;
    });
    c.etat.repeindre('donnees');
  };
  return html`<section class="panneau-reglages panneau-vocabulaire">
    <header class="panneau-tete"><h2>Vocabulaire</h2></header>
    <p class="note-aide">${AIDE}</p>
    <label class="champ"><span>Nom du champ d'évaluation</span>
      <select class="choix-vocabulaire" @change=${(e: Event) => {
        const valeur = (e.target as HTMLSelectElement).value;
        c.autreChoisi = valeur === AUTRE;
        if (!c.autreChoisi) enregistrer(valeur);
        c.peindre();
        if (c.autreChoisi) c.racine.querySelector<HTMLInputElement>('.nom-personnalise')?.focus();
      }}>
        ${[...CRIT_PRESETS, AUTRE].map((n) => html`<option value=${n} .selected=${live(n === choix)}>${n}</option>`)}
      </select>
    </label>
    <label class="champ" ?hidden=${choix !== AUTRE}><span>Nom personnalisé</span>
      ${champTexte({ classe: 'nom-personnalise', etiquette: 'Nom personnalisé', placeholder: 'Attendu, indicateur…',
        valeur: choixVocabulaire(PREFS) === AUTRE ? String(PREFS.critLabel ?? '') : '', max: LIMITES.vocabulaire, nom: true, enregistrer })}
    </label>
  </section>`;
}
