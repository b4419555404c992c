import { html, nothing, type TemplateResult } from 'lit-html';
import { live } from 'lit-html/directives/live.js';
import { guard } from 'lit-html/directives/guard.js';
import { repeat } from 'lit-html/directives/repeat.js';
import { fmtDLong } from '../../suivi/statut';
import { message } from '../../commun/message';
import { former } from '../../commun/pluriel';
import { estOf, faitsDe, lireRes, statsDe, studentsOf, LIBELLES_RENDU, type EleveFiche, type EtatRendu, type StatsClasse } from '../eleves';
import { ligKey, ligTitre, lignesOf, type Ligne } from '../lignes';
import { pctOf } from '../pourcentage';
import { setAppreciation, setEst, setObservation, setPct, setRestitue } from '../resultats';
import type { Assistant } from './assistant';
import { LONGUEUR_MAX } from './longueurs';
import { rangee } from './rangee';
import { jauge } from './jauge';
import { HAUTEUR_RANGEE_DEFAUT, SEUIL_JAUGES } from './fenetre-grille';

// Step 4, "Évaluation des élèves": a gauge per line and student, in the class grid or one student's sheet.

interface Contexte {
  a: Assistant;
  lignes: { ligne: Ligne; cle: string; code: string; lib: string }[];
  /** A student's filled lines. */
  faits: (eleveId: string) => number;
}

function progression(s: StatsClasse): string {
  if (!s.els) return '';
  let t = former('{done} / {count} élève{s} évalué{s}', s.els, { done: s.faits, count: s.els });
  if (s.partiels) t += former(' · {p} commencé{s}', s.partiels, { p: s.partiels });
  return t + former(' · {L} ligne{s}', s.lignes, { L: s.lignes });
}

function commettre(a: Assistant, eleveId: string, cle: string, v: number | null): void {
  a.modifierEleve(eleveId, (F) => setPct(F, eleveId, cle, v, a.etat.aujourdhui()));
}

function choixRendu(a: Assistant, e: EleveFiche, etiquette: string): TemplateResult {
  const etat = estOf(lireRes(a.F, e.id));
  const changer = (ev: Event) => {
    const m = a.modifierEleve(e.id, (F) => setEst(F, e.id, (ev.target as HTMLSelectElement).value as EtatRendu, a.etat.aujourdhui()));
    if (m) message(m);
  };
  // The selected attribute only sets a first state: the live property follows the record afterwards.
  return html`<select class="rendu rendu-${etat || 'aucun'}" aria-label=${etiquette} @change=${changer}>
    ${(Object.keys(LIBELLES_RENDU) as EtatRendu[]).map((k) => html`<option value=${k} .selected=${live(k === etat)}>${LIBELLES_RENDU[k]}</option>`)}
  </select>`;
}

function caseRestitue(a: Assistant, e: EleveFiche, etiquette: string): TemplateResult {
  const rest = lireRes(a.F, e.id)?.rest ?? '';
  return html`<input type="checkbox" aria-label=${etiquette} title=${rest ? `Restitué le ${fmtDLong(rest)}` : 'Pas encore restitué'}
    .checked=${live(!!rest)} @change=${(ev: Event) => {
      a.modifierEleve(e.id, (F) => setRestitue(F, e.id, (ev.target as HTMLInputElement).checked, a.etat.aujourdhui()));
    }} />`;
}

function marque(c: Contexte, e: EleveFiche): string {
  const etat = estOf(lireRes(c.a.F, e.id));
  if (etat === 'nr' || etat === 'disp') return 'absent';
  const faits = c.faits(e.id);
  const lignes = c.lignes.length;
  return lignes && faits === lignes ? 'complet' : faits ? 'partiel' : '';
}

function grille(c: Contexte, eleves: EleveFiche[]): TemplateResult {
  const { a } = c;
  const F = a.F;
  const ouvrir = (id: string) => {
    a.eleveChoisi = id;
    a.mode = 'fiche';
    a.peindre();
  };
  // A large grid draws the rows near the window only; spacers hold the others' place.
  let montres = eleves;
  let avant = 0;
  let apres = 0;
  if (eleves.length * c.lignes.length > SEUIL_JAUGES) {
    const ids = eleves.map((e) => e.id);
    const gardee = a.fenetreGardee;
    const { debut, fin } = gardee && gardee.ids.length === ids.length && gardee.ids.every((id, i) => id === ids[i]) ? gardee : a.fenetreVoulue(ids);
    a.fenetre = { debut, fin, ids };
    montres = eleves.slice(debut, fin);
    const h = a.hauteurRangee || HAUTEUR_RANGEE_DEFAUT;
    [avant, apres] = [debut * h, (eleves.length - fin) * h];
  }
  const espace = (px: number) => px
    ? html`<tr class="espace" aria-hidden="true"><td colspan=${c.lignes.length + 4} style=${`height: ${px}px; padding: 0; border: 0`}></td></tr>`
    : nothing;
  return html`${a.defilement.gabarit('grille-defilement', html`<table class="grille-promo">
    <thead><tr>
      <th scope="col">Élève</th>
      <th scope="col" title="Rendu, non rendu ou dispensé — à renseigner pour chaque élève avant de terminer l'évaluation. Un niveau saisi le passe en « Rendu »">Rendu</th>
      ${c.lignes.map((l) => html`<th scope="col" title=${l.lib}>${l.code}</th>`)}
      <th scope="col" title="Résultat rendu à l'élève">Restitué</th>
      <th scope="col"><span class="largeur-fait" style=${`min-width: ${2 * String(c.lignes.length).length + 2}ch`}>Fait</span></th>
    </tr></thead>
    <tbody>${espace(avant)}${repeat(montres, (e) => e.id, (e) => guard([a.versionGrille, a.versionEleve(e.id)], () => {
      const r = lireRes(F, e.id);
      return html`<tr class=${marque(c, e)} data-eleve=${e.id}>
        <th scope="row"><button type="button" class="lien" @click=${() => ouvrir(e.id)}>${e.nom}</button></th>
        <td>${choixRendu(a, e, `Rendu de ${e.nom}`)}</td>
        ${c.lignes.map((l) => html`<td>${jauge({
          valeur: pctOf(r, l.cle, F.niveaux.length), niveaux: F.niveaux, grande: false, nom: `${l.code} — ${e.nom}`,
          commettre: (v) => commettre(a, e.id, l.cle, v),
        })}</td>`)}
        <td>${caseRestitue(a, e, `Restitué à ${e.nom}`)}</td>
        <td class="fait">${c.faits(e.id)}/${c.lignes.length}</td>
      </tr>`;
    }))}${espace(apres)}</tbody>
  </table>`)}
  <p class="indice">Une ligne par élève, une colonne par compétence évaluée. Un clic sur un nom ouvre sa fiche.</p>`;
}

function ficheEleve(c: Contexte, eleves: EleveFiche[]): TemplateResult {
  const { a } = c;
  const F = a.F;
  const i = Math.max(0, eleves.findIndex((e) => e.id === a.eleveChoisi));
  const e = eleves[i]!;
  const r = lireRes(F, e.id);
  const aller = (j: number) => {
    a.eleveChoisi = eleves[j]?.id ?? null;
    a.peindre();
    a.racine.querySelector('.fiche-eleve')?.scrollIntoView?.({ block: 'start' });
  };
  const compte = (x: EleveFiche) => `${c.faits(x.id)}/${c.lignes.length}`;
  return html`<div class="fiche-eleve ${marque(c, e)}">
    <div class="fiche-eleve-tete">
      <button type="button" aria-label="Élève précédent" ?disabled=${i === 0} @click=${() => aller(i - 1)}>←</button>
      <span class="cadre-choix"><select aria-label="Élève" @change=${(ev: Event) => aller(Number((ev.target as HTMLSelectElement).value))}>
        ${eleves.map((x, j) => html`<option value=${j} .selected=${live(j === i)}>${x.nom} — ${compte(x)}</option>`)}
      </select></span>
      <button type="button" aria-label="Élève suivant" ?disabled=${i === eleves.length - 1} @click=${() => aller(i + 1)}>→</button>
      <span class="rang">${i + 1} / ${eleves.length}</span>
      <label>Rendu ${choixRendu(a, e, 'Rendu')}</label>
      <label>${caseRestitue(a, e, 'Restitué')} Restitué${r?.rest ? ` ${fmtDLong(r.rest)}` : ''}</label>
      <span class="fait">${compte(e)}</span>
    </div>
    ${c.lignes.map((l) => html`<div class="bloc-ligne">
      <div class="ligne-titre"><b>${l.code}</b> ${l.lib}</div>
      <div class="ligne-jauge">
        ${jauge({
          valeur: pctOf(r, l.cle, F.niveaux.length), niveaux: F.niveaux, grande: true, nom: `${l.code} — ${e.nom}`,
          commettre: (v) => commettre(a, e.id, l.cle, v),
        })}
        <button type="button" class="effacer" title="Effacer" aria-label=${`Effacer ${l.code}`} @click=${() => commettre(a, e.id, l.cle, null)}>—</button>
      </div>
      <input type="text" class="observation" maxlength=${LONGUEUR_MAX.observation} placeholder="Observation (facultatif)" aria-label=${`Observation ${l.code}`}
        .value=${live(r?.obs?.[l.cle] ?? '')}
        @input=${(ev: Event) => a.modifier((F) => setObservation(F, e.id, l.cle, (ev.target as HTMLInputElement).value))} />
    </div>`)}
    <div class="bloc-ligne">
      <label class="ligne-titre">Appréciation générale
        <textarea rows="3" class="appreciation" maxlength=${LONGUEUR_MAX.appreciation} placeholder=${`Quelques lignes pour ${e.nom}…`} .value=${live(r?.appr ?? '')}
          @input=${(ev: Event) => a.modifier((F) => setAppreciation(F, e.id, (ev.target as HTMLTextAreaElement).value))}></textarea>
      </label>
    </div>
  </div>`;
}

export function saisieEleves(a: Assistant): TemplateResult {
  const F = a.F;
  const eleves = studentsOf(F, a.etat.promos);
  const lignes = lignesOf(F).map((ligne) => ({ ligne, cle: ligKey(ligne), ...ligTitre(ligne, a.etat.REF) }));
  const cles = lignes.map((l) => l.cle);
  const faits = (id: string) => a.faitsEleve(id, () => faitsDe(F, id, cles));
  const stats = statsDe(eleves, cles.length, faits);
  const mode = (m: typeof a.mode, texte: string) => html`<button type="button" aria-pressed=${a.mode === m ? 'true' : 'false'}
    @click=${() => { a.mode = m; a.peindre(); }}>${texte}</button>`;
  const c: Contexte = { a, lignes, faits };
  let corps: TemplateResult;
  if (!eleves.length)
    corps = html`<p class="vide">Aucun élève. Choisis une promotion à l'étape 1, ou saisis une liste de noms, puis reviens ici pour évaluer chacun.</p>`;
  else if (!lignes.length) corps = html`<p class="vide">Aucune ligne à évaluer : reviens à l'étape 2 pour choisir des compétences.</p>`;
  else corps = a.mode === 'grille' ? grille(c, eleves) : ficheEleve(c, eleves);
  return html`<section class="panneau saisie-eleves" aria-labelledby="titre-etape-4">
    <div class="saisie-tete">
      <h2 id="titre-etape-4">Évaluation des élèves</h2>
      <span class="nombre">${former('{n} élève{s}', eleves.length, { n: eleves.length })}</span>
      <span class="progression">${progression(stats)}</span>
      <div class="segment" role="group" aria-label="Affichage">${mode('fiche', 'Fiche par élève')}${mode('grille', 'Grille de la promo')}</div>
    </div>
    ${corps}
    ${rangee(a, {
      precedent: ['← Formulation', 3],
      indice: !eleves.length ? '' : stats.els && stats.faits === stats.els
        ? 'Tout le monde est évalué — le Word par élève et l\'Excel de la promo se génèrent depuis « Mes évaluations ».'
        : 'Les résultats sont enregistrés avec l\'évaluation ; les documents se génèrent depuis « Mes évaluations ».',
      enregistrer: ["Enregistrer l'évaluation", 4],
    })}
    ${nothing}
  </section>`;
}
