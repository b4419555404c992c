import { html, nothing, type TemplateResult } from 'lit-html';
import { frDate } from '../commun/dates';
import { etatVersions } from '../referentiel/versions';
import { barreMention, type ContexteReferentiel } from './contexte';

// Pane "Explorer": read-only views of the active referential. Its frame is here; its views (maps,
// tables, search) plug into `vueCourante`.

export interface FiltreExplorateur { kind: 'ue' | 'ec' | 'bloc' | 'comp'; value: string }
export interface EtatExplorateur { filtre: FiltreExplorateur | null }

export function etatExplorateurInitial(): EtatExplorateur {
  return { filtre: null };
}

function badgeVersion(c: ContexteReferentiel): TemplateResult {
  const e = etatVersions(c.etat.DATA, c.etat.DATA.activeDiplome);
  const texte = e.etat === 'jamais' ? 'Référentiel non validé'
    : e.etat === 'a-jour' ? 'Version du ' + frDate(e.date)
    : 'Modifié depuis la version du ' + frDate(e.date);
  return html`<span class="badge-version ${e.etat}">${texte}</span>`;
}

const compte = (n: number, mot: string) => html`<div class="tuile"><strong>${n}</strong> ${mot}</div>`;

function vueCourante(c: ContexteReferentiel): TemplateResult {
  const { REF, DATA } = c.etat;
  const vide = REF.competences.length === 0 && (DATA.ecs ?? []).length === 0 && REF.ues.length === 0;
  return html`
    <div class="tuiles">
      ${compte(REF.ues.length, 'UE')}${compte((DATA.ecs ?? []).length, 'EC')}
      ${compte(REF.blocs.length, 'blocs')}${compte(REF.competences.length, 'compétences')}
    </div>
    ${vide
      ? html`<p class="vide-explorateur">Ce référentiel est encore vide : définis ses éléments dans « Définir », puis retiens-les et relie-les aux semestres dans « Constituer ».</p>`
      : REF.competences.length === 0
        ? html`<p class="vide-explorateur">Aucune compétence dans ce référentiel : ajoute-les à l'étape 3 de « Constituer ».</p>`
        : nothing}`;
}

export function paneExplorer(c: ContexteReferentiel): TemplateResult {
  return html`<section class="panneau-editeur panneau-explorer">
    <header class="panneau-tete"><h2>Référentiel chargé</h2></header>
    ${barreMention(c, badgeVersion(c))}
    ${vueCourante(c)}
    <div class="acces-editeur">
      <button type="button" class="aller-definir" @click=${() => c.ouvrirDefinir(c.definir.kind)}>Définir les éléments</button>
      <button type="button" class="aller-constituer" @click=${() => c.ouvrirConstituer()}>Constituer le référentiel</button>
    </div>
  </section>`;
}
