import { live } from 'lit-html/directives/live.js';
import { html, type TemplateResult } from 'lit-html';
import type { Etab } from '../referentiel/types';
import { valeurDe, type Contexte } from './editeur';

// Pane "Établissement": the school record, created empty the first time it is shown.

const CHAMPS: readonly [keyof Etab, string, string][] = [
  ['nom', "Nom de l'établissement", 'Lycée …'],
  ['uai', 'Code UAI (RNE)', '0000000A'],
  ['ville', 'Ville', ''],
  ['academie', 'Académie', ''],
];

export function paneEtablissement(c: Contexte): TemplateResult {
  const { DATA } = c.etat;
  // Created in memory only; stored with the first field typed.
  const etab = (DATA.etab ??= { nom: '', uai: '', ville: '', academie: '' });
  return html`<section class="panneau-editeur panneau-etab">
    <header class="panneau-tete"><h2>Établissement</h2></header>
    <p class="note-aide">Le nom de l'établissement figure en tête des documents Word et Excel exportés.</p>
    <div class="champs-deux-colonnes">
      ${CHAMPS.map(([cle, libelle, exemple]) => html`<label class="champ">
        <span>${libelle}</span>
        <input type="text" name=${'etab-' + cle} placeholder=${exemple} .value=${live(typeof etab[cle] === 'string' ? etab[cle] : '')}
          @input=${(e: Event) => c.etat.donnees.modifier(() => { etab[cle] = valeurDe(e); }, { projection: false })} />
      </label>`)}
    </div>
  </section>`;
}
