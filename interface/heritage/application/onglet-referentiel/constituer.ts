import { html, nothing, type TemplateResult } from 'lit-html';
import { keyed } from 'lit-html/directives/keyed.js';
import { live } from 'lit-html/directives/live.js';
import { SEMS, ecCodesList, trierParNum } from '../referentiel/codes';
import { couleurSure } from '../referentiel/couleurs';
import {
  ajouterAuReferentiel, basculerSemestreEc, basculerSemestreUe, candidats, comptesVue, fixerCode, nouvelElementVue,
  retirerDuReferentiel, semestresPermis,
} from '../referentiel/edition';
import type { VueEc, VueUe } from '../referentiel/types';
import { badgeReferentiel, barreMention, boutonArme, changerReferentiel, changerVue, choixMenu, libelleActif, menus, valeurDe, type ContexteReferentiel, type Etape } from './contexte';
import { etapePlanification } from './planification';
import { etapeValidation } from './validation';

// Pane "Constituer": what the active diploma-mention retains and how it links it, in four steps.

export const CON_PANES: readonly { etape: Etape; titre: string }[] = [
  { etape: 1, titre: "Unités d'enseignement" },
  { etape: 2, titre: 'Enseignements constitutifs' },
  { etape: 3, titre: 'Planification par semestre' },
  { etape: 4, titre: 'Validation' },
];

const NOUVEL_ELEMENT = '__nouveau__';

function resume(c: ContexteReferentiel, etape: Etape): string {
  const n = comptesVue(c.etat.DATA);
  switch (etape) {
    case 1: return `${n.ues} UE ${n.ues >= 2 ? 'retenues' : 'retenue'}`;
    case 2: return `${n.ecs} EC` + (n.ecsSansUe ? ` · ${n.ecsSansUe} sans UE` : '');
    case 3: return `${n.planifiees} / ${n.competences} compétences planifiées`;
    case 4: return badgeReferentiel(c).resume;
  }
}

function changerEtape(c: ContexteReferentiel, etape: Etape): void {
  c.armement.desarmer();
  c.constituer.etape = etape;
  c.peindre();
  window.scrollTo(0, 0);
}

/** "+ Ajouter au référentiel…": a dictionary item not retained, or a new element. */
function choixAjout(c: ContexteReferentiel, k: 'ues' | 'ecs'): TemplateResult {
  const liste = candidats(c.etat.DATA, k);
  const nomDe = (x: { nom: string }) => x.nom.trim() || (k === 'ues' ? 'UE' : 'Enseignement');
  return html`${keyed(menus.tirage, html`<select class="ajouter-au-referentiel" aria-label="Ajouter au référentiel" @change=${(e: Event) => {
    const v = choixMenu(e);
    if (!v) return;
    if (v === NOUVEL_ELEMENT) {
      changerVue(c, (data) => nouvelElementVue(data, k), false);
      c.ouvrirDefinir(k);
      [...document.querySelectorAll<HTMLElement>('.panneau-definir .grille .ligne[data-id]')].at(-1)
        ?.querySelector<HTMLElement>('input[type="text"]')?.focus();
      c.annoncer('Élément créé : donne-lui son nom dans « Définir ».');
      return;
    }
    changerReferentiel(c, (data) => ajouterAuReferentiel(data, k, v));
    c.annoncer('Ajouté au référentiel ' + libelleActif(c) + '.');
  }}>
    <option value="">+ Ajouter au référentiel…</option>
    ${liste.length ? html`<optgroup label=${`Depuis le dictionnaire (${liste.length})`}>
      ${liste.map((x) => html`<option value=${x.id}>${nomDe(x)}</option>`)}
    </optgroup>` : nothing}
    <option value=${NOUVEL_ELEMENT}>Nouvel élément (créé dans le dictionnaire)</option>
  </select>`)}`;
}

function aide(c: ContexteReferentiel, suite: string): TemplateResult {
  return html`<p class="note-aide">Ici, les associations propres à ${libelleActif(c)}. Noms, codes, couleurs et intitulés viennent du dictionnaire, commun à toutes les mentions : « Modifier les intitulés » y mène. « Retirer » enlève l'élément de ce référentiel sans l'effacer du dictionnaire.${suite}</p>`;
}

function semestres(actifs: readonly string[], permis: readonly string[], basculer: (s: string) => void): TemplateResult {
  return html`<div class="semestres" role="group" aria-label="Semestres">
    ${SEMS.map((s) => {
      const hors = !permis.includes(s);
      return html`<button type="button" class="sem" data-sem=${s} aria-pressed=${actifs.includes(s) ? 'true' : 'false'}
        ?disabled=${hors} title=${hors ? "Hors des semestres de l'UE" : s} @click=${() => basculer(s)}>${s}</button>`;
    })}
  </div>`;
}

const pastille = (couleur: string) => html`<span class="pastille" style=${'background: ' + couleurSure(couleur)}></span>`;

function panneauEtape(c: ContexteReferentiel, k: 'ues' | 'ecs', titre: string, n: number, colonnes: string[], lignes: TemplateResult[], suiteAide: string): TemplateResult {
  return html`<section class="panneau-editeur panneau-${k === 'ues' ? 'unites' : 'enseignements'}">
    <header class="panneau-tete">
      <h2>${titre} · ${libelleActif(c)}</h2>
      <span class="compte">${n}</span>
      <div class="panneau-actions">
        ${choixAjout(c, k)}
        <button type="button" class="modifier-intitules" @click=${() => c.ouvrirDefinir(k)}>Modifier les intitulés</button>
      </div>
    </header>
    <div class="grille grille-${k === 'ues' ? 'unites' : 'enseignements'}" role="table">
      <div class="ligne ligne-titres" role="row">${colonnes.map((t) => html`<span role="columnheader">${t}</span>`)}</div>
      ${lignes.length ? lignes : html`<p class="vide">Rien pour l'instant.</p>`}
    </div>
    ${aide(c, suiteAide)}
  </section>`;
}

function etapeUnites(c: ContexteReferentiel): TemplateResult {
  const ues = c.etat.DATA.ues ?? [];
  const ligne = (u: VueUe) => html`<div class="ligne" role="row" data-id=${u.id}>
    ${pastille(u.couleur)}<span class="code">${u.code}</span><span class="nom">${u.nom}</span>
    ${semestres(u.sems, SEMS, (s) => changerVue(c, () => basculerSemestreUe(u, s)))}
    ${boutonArme(c, 'ue:' + u.id, 'Retirer', () => {
      changerReferentiel(c, (data) => retirerDuReferentiel(data, 'ues', u.id));
    })}
  </div>`;
  return panneauEtape(c, 'ues', "Unités d'enseignement", ues.length, ['', 'Code', 'Nom', 'Semestres', ''], ues.map(ligne),
    " Un EC n'apparaît dans une évaluation que sur les semestres communs à son UE et à lui-même.");
}

function etapeEnseignements(c: ContexteReferentiel): TemplateResult {
  const { DATA } = c.etat;
  const ecs = trierParNum(DATA.ecs ?? [], (e) => ecCodesList(e)[0] ?? '');
  const ues = DATA.ues ?? [];
  const ligne = (ec: VueEc) => html`<div class="ligne" role="row" data-id=${ec.id}>
    ${pastille(ec.couleur)}
    <div class="codes-annee">
      ${(['1', '2', '3'] as const).map((a) => html`<label><span>DN${a}</span>
        <input type="text" class="code-annee" data-annee=${a} placeholder=${`EC ${a}.1`} .value=${live(ec.codes[a] ?? '')}
          @input=${(e: Event) => changerVue(c, () => fixerCode(ec, a, valeurDe(e)), false)} /></label>`)}
    </div>
    <span class="nom">${ec.nom}</span>
    <select class="unite" aria-label="Unité d'enseignement" @change=${(e: Event) => changerVue(c, () => { ec.ueId = valeurDe(e); })}>
      <option value="" .selected=${live(!ues.some((u) => u.id === ec.ueId))}>— sans UE —</option>
      ${ues.map((u) => html`<option value=${u.id} .selected=${live(u.id === ec.ueId)}>${u.nom}</option>`)}
    </select>
    ${semestres(ec.sems, semestresPermis(DATA, ec), (s) => c.etat.donnees.modifierSi(() => basculerSemestreEc(DATA, ec, s)))}
    <input type="text" class="ects" aria-label="ECTS" placeholder="ECTS" .value=${live(ec.ects)} @input=${(e: Event) => changerVue(c, () => { ec.ects = valeurDe(e); }, false)} />
    ${boutonArme(c, 'ec:' + ec.id, 'Retirer', () => {
      changerReferentiel(c, (data) => retirerDuReferentiel(data, 'ecs', ec.id));
    })}
  </div>`;
  return panneauEtape(c, 'ecs', 'Enseignements constitutifs', ecs.length, ['', 'Codes par année', 'Intitulé', "Unité d'enseignement", 'Semestres', 'ECTS', ''],
    ecs.map(ligne), " Les semestres grisés sont hors du calendrier de l'UE : ouvre-les d'abord dans l'onglet UE.");
}

function contenuEtape(c: ContexteReferentiel): TemplateResult {
  switch (c.constituer.etape) {
    case 1: return etapeUnites(c);
    case 2: return etapeEnseignements(c);
    case 3: return etapePlanification(c);
    case 4: return etapeValidation(c);
  }
}

export function paneConstituer(c: ContexteReferentiel): TemplateResult {
  const etape = c.constituer.etape;
  const badge = badgeReferentiel(c);
  const precedente = CON_PANES.find((p) => p.etape === etape - 1);
  const suivante = CON_PANES.find((p) => p.etape === etape + 1);
  return html`${barreMention(c, html`<span class="badge-version ${badge.classe}">${badge.texte}</span>`)}
    <ol class="etapes-constituer">
      ${CON_PANES.map((p) => html`<li><button type="button" data-etape=${p.etape} aria-current=${p.etape === etape ? 'step' : nothing}
        @click=${() => changerEtape(c, p.etape)}>
        <span class="numero">${p.etape}</span><span class="titre">${p.titre}</span><span class="resume">${resume(c, p.etape)}</span>
      </button></li>`)}
    </ol>
    ${contenuEtape(c)}
    <nav class="suite-etapes">
      ${precedente ? html`<button type="button" class="etape-precedente" @click=${() => changerEtape(c, precedente.etape)}>← ${precedente.titre}</button>` : nothing}
      ${suivante ? html`<button type="button" class="etape-suivante" @click=${() => changerEtape(c, suivante.etape)}>${suivante.etape}. ${suivante.titre} →</button>` : nothing}
    </nav>`;
}
