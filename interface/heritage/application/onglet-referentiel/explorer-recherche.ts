import { html, nothing, type TemplateResult } from 'lit-html';
import { live } from 'lit-html/directives/live.js';
import { styleCouleur } from '../commun/dom';
import { SEMS } from '../referentiel/codes';
import { GROUPS, groupPairs, refPairs, surligner, type FiltreElement, type Groupement } from '../referentiel/exploration';
import { anneeCode, anneeLabel, dipLabel, diplomeDe } from '../referentiel/nommage';
import { blocName } from '../referentiel/requetes';
import { valeurDe, type ContexteReferentiel } from './contexte';

// The search view: pairs of a competency and a course-semester, grouped as the teacher chooses.

/** The first match shown in a mark element, built from text nodes only. */
function marque(texte: string, q: string): TemplateResult | string {
  const s = surligner(texte, q);
  return s ? html`${s.avant}<mark>${s.trouve}</mark>${s.apres}` : texte;
}

export function vueRecherche(c: ContexteReferentiel, filtre: FiltreElement | null): TemplateResult {
  const { REF, DATA, MOD } = c.etat;
  const x = c.explorateur;
  const niveaux = MOD.dn === true;
  const paires = refPairs(REF, filtre, { q: x.q, annee: x.annee, sems: x.sems });
  const groupes = groupPairs(REF, paires, x.groupe, {
    niveaux,
    anneeCode: (a) => anneeCode(DATA, a),
    niveauLabel: (a) => DATA.niveaux.find((n) => n.annee === a)?.label ?? '',
    diplome: dipLabel(diplomeDe(DATA, DATA.activeDiplome)),
  });
  const trouvees = new Set(paires.map((p) => p.comp)).size;
  const annees = [...DATA.niveaux].sort((a, b) => a.annee - b.annee).map((n) => n.annee);
  const basculerSem = (s: string | null) => {
    x.sems = s === null ? [] : x.sems.includes(s) ? x.sems.filter((v) => v !== s) : SEMS.filter((v) => v === s || x.sems.includes(v));
    c.peindre();
  };
  const q = x.q.trim();
  return html`<section class="recherche-referentiel" aria-label="Compétences">
    <header class="recherche-tete"><h3>Compétences</h3><span class="compte-recherche">${trouvees + ' / ' + REF.competences.length}</span></header>
    <div class="recherche-controles">
      <input type="search" class="champ-recherche" aria-label="Rechercher une compétence" placeholder="Code (C4.1, EC 11.2), UE ou mot-clé…"
        .value=${live(x.q)} @input=${(e: Event) => { x.q = valeurDe(e); c.peindre(); }}>
      <select class="choix-groupe" aria-label="Regroupement" @change=${(e: Event) => { x.groupe = valeurDe(e) as Groupement; c.peindre(); }}>
        ${GROUPS.map((g) => html`<option value=${g.cle} .selected=${live(g.cle === x.groupe)}>${g.label}</option>`)}
      </select>
      <select class="choix-annee" aria-label="Année" @change=${(e: Event) => { const v = valeurDe(e); x.annee = v === '*' ? '*' : Number(v); c.peindre(); }}>
        <option value="*" .selected=${live(x.annee === '*')}>Toutes les années</option>
        ${annees.map((a) => html`<option value=${String(a)} .selected=${live(x.annee === a)}>${anneeLabel(DATA, a, niveaux)}</option>`)}
      </select>
      <button type="button" class="reinitialiser" @click=${() => { x.q = ''; x.groupe = 'bloc'; x.annee = '*'; x.sems = []; c.peindre(); }}>Réinitialiser</button>
    </div>
    <div class="filtre-semestres" role="group" aria-label="Semestres">
      <span>Semestres</span>
      <button type="button" aria-pressed=${x.sems.length ? 'false' : 'true'} @click=${() => basculerSem(null)}>Tous</button>
      ${SEMS.map((s) => html`<button type="button" data-sem=${s} aria-pressed=${x.sems.includes(s) ? 'true' : 'false'} @click=${() => basculerSem(s)}>${s}</button>`)}
    </div>
    ${groupes.length === 0
      ? html`<p class="vide-explorateur">${'Aucune compétence ne correspond' + (q ? ' à « ' + q + ' »' : '') + ' avec ces filtres.'}</p>`
      : groupes.map((g, i) => html`<section class="groupe-trouve ${g.couleur === null && i % 2 ? 'teinte' : ''}">
        <header class="bande" style=${g.couleur ? styleCouleur('--bande', g.couleur) : nothing}>
          <strong>${g.label}</strong> <span class="sous">${g.sous}</span> <span class="compte">${g.lignes.length + ' comp.'}</span>
        </header>
        <table class="tableau-explorer tableau-trouve">
          <thead><tr>${x.groupe !== 'bloc' ? html`<th scope="col">Bloc</th>` : nothing}<th scope="col">Code</th><th scope="col">Compétence</th><th scope="col">Semestres</th><th scope="col">EC</th></tr></thead>
          <tbody>${g.lignes.map((l) => html`<tr>
            ${x.groupe !== 'bloc' ? html`<td title=${blocName(REF, l.comp.bloc)}>${l.comp.bloc}</td>` : nothing}
            <td class="code">${marque(l.comp.code, q)}</td>
            <td>${marque(l.comp.libelle, q)}</td>
            <td>${l.sems.map((s) => html`<span class="pilule">${s}</span>`)}</td>
            <td>${l.ecs.map((e) => html`<span class="pilule pastille-ec" style=${styleCouleur('--ec', e.couleur)} title=${e.nom}>${marque(e.code, q)}</span>`)}</td>
          </tr>`)}</tbody>
        </table>
      </section>`)}
  </section>`;
}
