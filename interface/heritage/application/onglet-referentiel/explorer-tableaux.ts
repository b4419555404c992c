import { html, type TemplateResult } from 'lit-html';
import { styleCouleur } from '../commun/dom';
import { pluriel } from '../commun/pluriel';
import { ANNEES, ecName, SEMS, trierParNum } from '../referentiel/codes';
import { cellulesEc, compsFiltrees, compsLiees, groupesEc, sansPrefixeEc, type FiltreElement } from '../referentiel/exploration';
import { anneeCode } from '../referentiel/nommage';
import { blocName, ecColor } from '../referentiel/requetes';
import type { ContexteReferentiel } from './contexte';
import { allerRecherche } from './explorer';

// The two tables of the explorer: courses × semesters (working view), competencies × semesters (projection).

function entete(c: ContexteReferentiel, premier: string, dernier: string): TemplateResult {
  return html`<thead>
    <tr><th rowspan="2" scope="col">${premier}</th>
      ${ANNEES.map((a) => html`<th colspan="2" scope="colgroup">${'Année ' + a + ' · ' + anneeCode(c.etat.DATA, a)}</th>`)}
      <th rowspan="2" scope="col">${dernier}</th></tr>
    <tr>${SEMS.map((s) => html`<th scope="col">${s}</th>`)}</tr>
  </thead>`;
}

const point = html`<td class="sans">·</td>`;

export function tableauEc(c: ContexteReferentiel, filtre: FiltreElement | null): TemplateResult {
  const vue = c.etat.DATA;
  const groupes = groupesEc(vue, filtre);
  if (!groupes.length) return html`<p class="vide-explorateur">Aucun enseignement constitutif ne correspond au filtre.</p>`;
  return html`<div class="defile-tableau"><table class="tableau-explorer tableau-ec">
    ${entete(c, 'Enseignement constitutif', 'Compétences')}
    ${groupes.map((g) => html`<tbody>
      <tr class="bande" style=${styleCouleur('--bande', g.couleur)}><th colspan="8" scope="rowgroup">
        <button type="button" class="lien-ue" title="Rechercher dans cette unité" @click=${() => allerRecherche(c, g.nom, 'ue')}>${g.nom}</button>
        <span class="compte">${g.ecs.length + ' EC · ' + compsLiees(vue, g.ecs.map((e) => e.id)).length + ' compétences'}</span>
      </th></tr>
      ${g.ecs.map((ec) => {
        const nom = ecName(ec);
        const ouvrir = () => c.ouvrirDefinir('ecs', nom);
        return html`<tr>
          <th scope="row" class="nom-ec"><span class="pastille" style=${styleCouleur('background', ec.couleur, g.couleur)}></span>
            <button type="button" class="lien-ec" @click=${ouvrir}>${nom}</button></th>
          ${cellulesEc(ec).map((cel) => cel.code === null ? point : html`<td colspan=${cel.sems.length} class="run">
            <button type="button" title=${cel.sems.join(' ') + ' · ' + nom} @click=${ouvrir}>${cel.code ? sansPrefixeEc(cel.code) : cel.sems[0]}</button></td>`)}
          <td class="nombre">${compsLiees(vue, [ec.id]).length}</td>
        </tr>`;
      })}
    </tbody>`)}
  </table></div>`;
}

export function tableauCompetences(c: ContexteReferentiel, filtre: FiltreElement | null): TemplateResult {
  const REF = c.etat.REF;
  const comps = compsFiltrees(REF, filtre);
  if (!comps.length) return html`<p class="vide-explorateur">Aucune compétence ne correspond au filtre.</p>`;
  const blocs: { num: string; comps: typeof comps }[] = [];
  for (const k of comps) {
    const b = blocs.find((x) => x.num === k.bloc);
    if (b) b.comps.push(k);
    else blocs.push({ num: k.bloc, comps: [k] });
  }
  const ouvrirEc = (nom: string) => () => c.ouvrirDefinir('ecs', nom);
  return html`<div class="defile-tableau"><table class="tableau-explorer tableau-comp">
    ${entete(c, 'Compétence', 'EC')}
    ${blocs.map((b) => {
      const nom = REF.blocs.find((x) => x.num === b.num)?.nom.trim() ? ' · ' + blocName(REF, b.num) : '';
      return html`<tbody>
        <tr class="bande"><th colspan="8" scope="rowgroup">${'Bloc ' + b.num + nom}
          <span class="compte">${b.comps.length + ' ' + pluriel(b.comps.length, 'compétence')}</span></th></tr>
        ${b.comps.map((k) => html`<tr>
          <th scope="row" class="nom-comp"><button type="button" class="lien-comp" @click=${() => allerRecherche(c, k.code)}>
            <strong>${k.code}</strong> ${k.libelle}</button></th>
          ${SEMS.map((s) => {
            const codes = [...new Map(k.ecs.filter((e) => e.sem === s).map((e) => [e.ec, e])).values()];
            return codes.length ? html`<td class="codes">${trierParNum(codes, (e) => e.ec).map((e) => html`<button type="button" class="pastille-ec"
              style=${styleCouleur('--ec', e.couleur, ecColor(REF, e.ec))} title=${e.ec + ' · ' + e.nom} @click=${ouvrirEc(e.nom)}>${sansPrefixeEc(e.ec)}</button>`)}</td>` : point;
          })}
          <td class="nombre">${new Set(k.ecs.map((e) => e.ec)).size}</td>
        </tr>`)}
      </tbody>`;
    })}
  </table></div>`;
}
