import { html, type TemplateResult } from 'lit-html';
import { echelleDefaut, echelle, echellesProposees, niveauxDe, type ReglagesEchelles } from '../echelles';
import { niveauxSaisis } from '../resultats';
import type { Assistant } from './assistant';

// "Échelle" of step 1: the scale can change only while no level is entered.

export function blocEchelle(a: Assistant): TemplateResult {
  const F = a.F;
  const ech = a.etat.ECH as ReglagesEchelles;
  const def = echelleDefaut(ech);
  const options = echellesProposees().filter((e) => ech.actifs.includes(e.cle) || e.cle === F.preset);
  const bloque = niveauxSaisis(F);
  const changer = (cle: string) => {
    if (bloque || !echelle(cle) || cle === F.preset) return;
    a.modifier((F) => {
      F.preset = cle;
      F.niveaux = niveauxDe(cle, ech);
    });
  };
  return html`<fieldset class="groupe" ?hidden=${options.length <= 1}>
    <legend>Échelle</legend>
    <p class="aide">L'échelle donne les niveaux de la jauge d'évaluation, à l'écran comme dans le Word et l'Excel. Une nouvelle évaluation prend l'échelle par défaut ; la liste propose toutes les échelles activées dans Paramètres › Échelles d'évaluation.</p>
    <select aria-label="Échelle" ?disabled=${bloque} @change=${(e: Event) => changer((e.target as HTMLSelectElement).value)}>
      ${options.map((e) => html`<option value=${e.cle} ?selected=${e.cle === F.preset}>${e.nom}${e.cle === def ? ' (par défaut)' : ''}${ech.actifs.includes(e.cle) ? '' : ' — désactivée'}</option>`)}
    </select>
    <p class="indice">${bloque
      ? "Des niveaux sont déjà saisis pour des élèves : l'échelle ne peut plus changer."
      : "Échelles activées dans Paramètres › Échelles d'évaluation."}</p>
    <ul class="niveaux">${F.niveaux.map((n, i) => html`<li>${i + 1}. ${n}</li>`)}</ul>
  </fieldset>`;
}
