import { html, nothing, type TemplateResult } from 'lit-html';
import { keyed } from 'lit-html/directives/keyed.js';
import { live } from 'lit-html/directives/live.js';
import { SEMS, ecCodeAt, ecName } from '../referentiel/codes';
import { couleurSure } from '../referentiel/couleurs';
import {
  ajouterAuReferentiel, bandesPlanification, basculerCellule, candidatsBlocs, candidatsCompetences, colonnesPlanification,
  nbEcLies, retirerDuReferentiel, type Bande, type Colonne, type GroupeColonnes,
} from '../referentiel/edition';
import type { VueComp } from '../referentiel/types';
import { boutonArme, changerReferentiel, changerVue, choixMenu, libelleActif, menus, valeurDe, type ContexteReferentiel } from './contexte';

// Step 3 of "Constituer": competencies in rows, course semesters in columns; each cell opens or
// closes one semester of one link.

function entete(groupes: GroupeColonnes[]): TemplateResult {
  const cours = groupes.flatMap((g) => g.ecs);
  const colonnes = cours.flatMap((x) => x.colonnes);
  return html`<thead>
    <tr>
      <th rowspan="3" class="col-competence">Compétence</th>
      ${groupes.map((g) => html`<th colspan=${g.ecs.reduce((n, x) => n + x.colonnes.length, 0)} class="tete-ue fin-ue"
        style=${'color: ' + couleurSure(g.couleur)}>${g.nom}</th>`)}
      <th rowspan="3" class="col-nb-ec">EC</th>
      <th rowspan="3" class="col-actions"></th>
    </tr>
    <tr>${cours.map((x, i) => html`<th colspan=${x.colonnes.length} class="tete-ec ${i % 2 ? 'impair' : ''} ${x.colonnes.at(-1)!.derniereDeUe ? 'fin-ue' : 'fin-ec'}">${ecName(x.ec)}</th>`)}</tr>
    <tr>${colonnes.map((col) => html`<th class=${classeColonne(col, cours)}>
      <span class="sem">${col.sem ?? '—'}</span><span class="code">${(col.sem && ecCodeAt(col.ec, col.sem)) || '—'}</span></th>`)}</tr>
  </thead>`;
}

function classeColonne(col: Colonne, cours: GroupeColonnes['ecs']): string {
  const i = cours.findIndex((x) => x.ec === col.ec);
  return [i % 2 ? 'impair' : '', col.derniereDeUe ? 'fin-ue' : col.derniereDeEc ? 'fin-ec' : ''].join(' ');
}

function cellule(c: ContexteReferentiel, comp: VueComp, col: Colonne, cours: GroupeColonnes['ecs']): TemplateResult {
  const classe = classeColonne(col, cours);
  if (!col.sem) return html`<td class="cellule hachuree ${classe}"></td>`;
  const sem = col.sem;
  const coche = comp.ecs.some((l) => l.id === col.ec.id && l.sems.includes(sem));
  const code = ecCodeAt(col.ec, sem);
  const titre = `${comp.code} · ${ecName(col.ec)} · ${sem}` + (code ? ` · ${code}` : '');
  return html`<td class="cellule ${classe}"><button type="button" class="bascule" aria-pressed=${coche ? 'true' : 'false'} title=${titre}
    data-ec=${col.ec.id} data-sem=${sem} @click=${() => {
      changerVue(c, () => basculerCellule(comp, col.ec.id, sem), false);
      c.peindre();
    }}>${coche ? '✓' : ''}</button></td>`;
}

function ligneCompetence(c: ContexteReferentiel, comp: VueComp, groupes: GroupeColonnes[], colonnes: Colonne[]): TemplateResult {
  const cours = groupes.flatMap((g) => g.ecs);
  const blocs = c.etat.DATA.blocs ?? [];
  return html`<tr class="competence" data-id=${comp.id}>
    <th scope="row" class="col-competence">
      <button type="button" class="ouvrir-competence" title="Modifier dans « Définir »" @click=${() => c.ouvrirDefinir('competences', comp.code)}>
        <strong>${comp.code}</strong> ${comp.libelle}</button>
    </th>
    ${colonnes.map((col) => cellule(c, comp, col, cours))}
    <td class="nb-ec">${nbEcLies(comp, groupes)}</td>
    <td class="actions">
      <select class="choix-bloc" aria-label="Bloc" @change=${(e: Event) => changerVue(c, () => { comp.bloc = valeurDe(e); })}>
        <option value="" .selected=${live(!blocs.some((b) => b.num === comp.bloc))}>sans bloc</option>
        ${blocs.map((b) => html`<option value=${b.num} .selected=${live(b.num === comp.bloc)}>Bloc ${b.num}</option>`)}
      </select>
      ${boutonArme(c, 'comp:' + comp.id, 'Retirer', () => {
        changerReferentiel(c, (data) => retirerDuReferentiel(data, 'competences', comp.id));
        c.annoncer('Compétence retirée du référentiel.');
      }, `Retirer ${comp.code} du référentiel`)}
    </td>
  </tr>`;
}

function ligneAjout(c: ContexteReferentiel, largeur: number, libelle: string, options: { id: string; libelle: string }[], choisir: (id: string) => void, classe: string): TemplateResult {
  if (!options.length) return html``;
  return html`<tr class="ajout ${classe}"><td colspan=${largeur}>
    ${keyed(menus.tirage, html`<select aria-label=${libelle} @change=${(e: Event) => {
      const v = choixMenu(e);
      if (v) choisir(v);
    }}>
      <option value="">${libelle}</option>
      ${options.map((o) => html`<option value=${o.id}>${o.libelle}</option>`)}
    </select>`)}
  </td></tr>`;
}

function bande(c: ContexteReferentiel, b: Bande, groupes: GroupeColonnes[], colonnes: Colonne[], largeur: number): TemplateResult {
  const n = b.competences.length;
  const candidats = candidatsCompetences(c.etat.DATA);
  const bloc = b.bloc;
  return html`<tr class="bande" data-bloc=${bloc?.num ?? ''}><th colspan=${largeur - 1} scope="rowgroup">
      ${bloc ? `Bloc ${bloc.num}` + (bloc.nom ? ` · ${bloc.nom}` : '') : 'Bloc — · compétences sans bloc'}
      <span class="compte">${n} ${n >= 2 ? 'compétences' : 'compétence'}</span></th>
      <td class="actions">${bloc ? boutonArme(c, 'bloc:' + bloc.id, 'Retirer', () => {
        changerReferentiel(c, (data) => retirerDuReferentiel(data, 'blocs', bloc.id));
        c.annoncer('Bloc retiré du référentiel (ses compétences restent, sans bloc).');
      }, `Retirer le bloc ${bloc.num} du référentiel`) : nothing}</td>
    </tr>
    ${b.competences.map((k) => ligneCompetence(c, k, groupes, colonnes))}
    ${ligneAjout(c, largeur, bloc ? `+ Compétence au bloc ${bloc.num}…` : '+ Compétence…', candidats, (id) => {
      changerReferentiel(c, (data) => ajouterAuReferentiel(data, 'competences', id, bloc ? bloc.num : undefined));
      c.annoncer('Compétence ajoutée au référentiel.');
    }, 'ajout-competence')}`;
}

export function etapePlanification(c: ContexteReferentiel): TemplateResult {
  const { DATA } = c.etat;
  const filtre = c.constituer.filtreSem;
  const groupes = colonnesPlanification(DATA, filtre);
  const colonnes = groupes.flatMap((g) => g.ecs.flatMap((x) => x.colonnes));
  const largeur = colonnes.length + 3;
  const sansCours = !(DATA.ecs ?? []).length;
  return html`<section class="panneau-editeur panneau-planification">
    <header class="panneau-tete">
      <h2>Tableau du référentiel · ${libelleActif(c)}</h2>
      <div class="panneau-actions">
        <label class="champ"><span>Semestre</span>
          <select class="filtre-semestre" @change=${(e: Event) => { c.constituer.filtreSem = valeurDe(e); c.peindre(); }}>
            <option value="" .selected=${live(filtre === '')}>Tous</option>
            ${SEMS.map((s) => html`<option value=${s} .selected=${live(filtre === s)}>${s}</option>`)}
          </select>
        </label>
      </div>
    </header>
    ${!colonnes.length
      ? html`<p class="vide">${sansCours
          ? html`Aucun enseignement dans ce référentiel : ajoute-en un avec « + Enseignement ». <button type="button" class="aller-enseignements" @click=${() => c.ouvrirConstituer(2)}>+ Enseignement</button>`
          : `Aucun enseignement de ce référentiel ne se donne au ${filtre}.`}</p>`
      : html`<div class="cadre-planification">
        <table class="table-planification">
          ${entete(groupes)}
          <tbody>
            ${bandesPlanification(DATA).map((b) => bande(c, b, groupes, colonnes, largeur))}
            ${ligneAjout(c, largeur, '+ Bloc…', candidatsBlocs(DATA), (id) => {
              changerReferentiel(c, (data) => ajouterAuReferentiel(data, 'blocs', id));
              c.annoncer('Bloc ajouté au référentiel.');
            }, 'ajout-bloc')}
          </tbody>
        </table>
      </div>`}
  </section>`;
}
