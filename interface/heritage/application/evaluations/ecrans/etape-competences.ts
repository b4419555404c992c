import { html, nothing, type TemplateResult } from 'lit-html';
import { live } from 'lit-html/directives/live.js';
import { repeat } from 'lit-html/directives/repeat.js';
import { aujourdhuiISO } from '../../commun/dates';
import { former } from '../../commun/pluriel';
import { classesDisp } from '../../etablissement/cohortes';
import { ecNum } from '../../referentiel/codes';
import { couleurSure } from '../../referentiel/couleurs';
import { blocName, compsFor } from '../../referentiel/requetes';
import type { RefProjete } from '../../referentiel/types';
import { opIndex } from '../fiche';
import { itemEcs } from '../lignes';
import { aEvaluer, competencesListees, correspond, pickProgress, type Couverture } from '../progression-choix';
import { ecsAffectes } from '../rattachement';
import type { Assistant, Filtre } from './assistant';
import { rangee } from './rangee';

// Step 2, "Compétences": which competencies of the semester the assessment covers.

type CompProjetee = RefProjete['competences'][number];

function ligneDePortee(a: Assistant, portee: string[], listees: number, duSemestre: number): TemplateResult {
  const S = a.F.semestre;
  const basculer = () => {
    a.elargi = !a.elargi;
    a.peindre();
  };
  if (!portee.length)
    return html`Les ${duSemestre} compétences du ${S} — choisis des unités ou des enseignements à l'étape 1 pour n'en voir que la part concernée.`;
  if (a.elargi)
    return html`Les ${duSemestre} compétences du semestre · <button type="button" class="lien" @click=${basculer}>revenir aux ${competencesListees(a.etat.REF, a.F, portee, false).length} de la sélection</button>`;
  const k = portee.length;
  const u = a.F.ues.length;
  const unites = !u ? '' : u >= 2 ? ` (${u} unités d'enseignement)` : ` (${u} unité d'enseignement)`;
  return html`${former('{n} compétence{s} portée{s}', listees, { n: listees })} par ${former('{les k enseignements|l\'enseignement} choisi{s}', k, { k })} à l'étape 1${unites} · <button type="button" class="lien" @click=${basculer}>voir les ${duSemestre} du semestre</button>`;
}

function entete(a: Assistant, couverture: Map<string, Couverture>, listees: CompProjetee[]): TemplateResult {
  const aFaire = listees.filter((k) => aEvaluer(couverture.get(k.code))).length;
  const filtre = (f: Filtre, texte: string) => html`<button type="button" class="puce" aria-pressed=${a.filtre === f ? 'true' : 'false'}
    @click=${() => { a.filtre = f; a.peindre(); }}>${texte}</button>`;
  return html`<p class="progression-promo">Progression de ${classesDisp(a.etat.ecole(), a.F)} au ${a.F.semestre} :
    <b>${listees.length - aFaire}</b> / ${listees.length} déjà évaluées ailleurs, <b>${aFaire}</b> à évaluer.</p>
    <div class="puces">${filtre('toutes', 'Toutes')}${filtre('todo', 'À évaluer')}${filtre('deja', 'Déjà évaluées')}</div>`;
}

export function etapeCompetences(a: Assistant): TemplateResult {
  const F = a.F;
  const { REF } = a.etat;
  const S = F.semestre;
  const restriction = ecsAffectes(a.etat.ecole(), F);
  const portee = F.ecCodes.length ? F.ecCodes : restriction ? [...restriction.codes] : [];
  const listees = competencesListees(REF, F, portee, a.elargi);
  const duSemestre = compsFor(REF, S).length;
  const couverture = pickProgress(F, listees, a.etat.fiches, a.etat.promos, {
    aujourdhui: aujourdhuiISO(a.etat.aujourdhui()), eleves: a.moduleEleves, ecole: a.etat.ecole(),
  });
  const visibles = listees.filter((k) => {
    if (!correspond(a.recherche, k.code, k.libelle, blocName(REF, k.bloc))) return false;
    if (!couverture || a.filtre === 'toutes') return true;
    return aEvaluer(couverture.get(k.code)) === (a.filtre === 'todo');
  });
  const blocs = [...new Set(visibles.map((k) => k.bloc))].sort((x, y) => ecNum(x) - ecNum(y));
  const choisis = new Set(F.items.map((it) => it.code));
  const basculer = (code: string) => a.modifier((F) => {
    if (choisis.has(code)) F.items = F.items.filter((it) => it.code !== code);
    else F.items.push({ code, ecs: itemEcs(REF, code, S, F.ecCodes) ?? [], coef: 1, op: '', libelle: '', livrables: [] });
  });
  const competence = (k: CompProjetee) => {
    const it = F.items.find((x) => x.code === k.code);
    const g = it?.op ? F.ops.find((o) => o.id === it.op) : undefined;
    const c = couverture?.get(k.code);
    return html`<li class="competence ${choisis.has(k.code) ? 'choisie' : ''}">
      <label>
        <input type="checkbox" aria-label=${'Évaluer ' + k.code} .checked=${live(choisis.has(k.code))} @change=${() => basculer(k.code)} />
        <b class="code">${k.code}</b> <span class="libelle">${k.libelle}</span>
      </label>
      ${c ? html`<div class="couverture couverture-${c.etat}">${c.libelle}${c.titres ? html` <small>${c.titres}</small>` : nothing}</div>` : nothing}
      ${g ? html`<span class="etiquette-op">OP ${opIndex(F, g.id)}${g.libelle ? ' · ' + g.libelle : ''}</span>` : nothing}
    </li>`;
  };
  return html`<section class="panneau" aria-labelledby="titre-etape-2">
    <h2 id="titre-etape-2">Compétences à évaluer</h2>
    <p class="portee">${ligneDePortee(a, portee, listees.length, duSemestre)}</p>
    <div class="outils">
      <input type="search" placeholder="Filtrer…" aria-label="Filtrer les compétences" .value=${live(a.recherche)}
        @input=${(e: Event) => { a.recherche = (e.target as HTMLInputElement).value; a.peindre(); }} />
      <span class="compteur">${F.items.length} / ${listees.length}</span>
      <button type="button" @click=${() => { a.coches = []; a.modifier((F) => { F.items = []; F.ops = []; }); }}>Tout décocher</button>
    </div>
    ${couverture ? entete(a, couverture, listees) : nothing}
    ${visibles.length
      ? repeat(blocs, (b) => b, (b) => html`<div class="bloc" style=${Number(b) % 2 === 1 ? `background: ${couleurSure(REF.meta.blocTint, '#D1F1DA')}` : ''}>
          <h3>BLOC ${b} <span>${blocName(REF, b)}</span></h3>
          <ul class="competences">${repeat(visibles.filter((k) => k.bloc === b), (k) => k.code, competence)}</ul>
        </div>`)
      : html`<p class="vide">Aucune compétence ne correspond à ce filtre.</p>`}
    ${rangee(a, {
      precedent: ['← L\'évaluation', 1],
      indice: F.items.length ? '' : 'Coche les compétences évaluées sur ce travail.',
      enregistrer: ['Enregistrer', 2],
      suivant: ['Formuler et lier →', 3],
    })}
  </section>`;
}
