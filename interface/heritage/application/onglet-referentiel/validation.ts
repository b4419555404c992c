import { html, nothing, type TemplateResult } from 'lit-html';
import { live } from 'lit-html/directives/live.js';
import { aujourdhuiISO, frDate } from '../commun/dates';
import { saisieDate } from '../commun/saisie-date';
import { promoEnCours, promoLabel } from '../etablissement/cohortes';
import { promoNomAuto } from '../etablissement/promotions';
import type { Promo } from '../etablissement/types';
import { comptesVue } from '../referentiel/edition';
import type { Version } from '../referentiel/types';
import {
  appliquerVersion, comptes, type Validation, estUtilisee, etatVersions, restaurerVersion, supprimerVersion, validerVersion, versionDe,
  versionUsage, versionsLues,
} from '../referentiel/versions';
import { ouvrirDialogue } from '../../../src/commun/dialogue';
import { badgeReferentiel, boutonArme, changerReferentiel, libelleActif, valeurDe, type ContexteReferentiel } from './contexte';

// Step 4 of "Constituer": dated versions of the active referential, and the dialog that moves
// current promotions to a new version.

const AIDE = "Valider fige l'état du référentiel de cette mention à une date. À la validation, tu choisis les promotions en cours qui passent à cette version ; les autres gardent la leur, et les évaluations déjà enregistrées restent sur le référentiel sur lequel elles ont été faites.";
const AIDE_DIALOGUE = 'Les évaluations déjà enregistrées gardent le référentiel sur lequel elles ont été faites. Les nouvelles promotions utiliseront cette version.';

function promosEnCours(c: ContexteReferentiel, diplomeId: string): Promo[] {
  const ecole = c.etat.ecole();
  return c.etat.promos.filter((p) => p.diplomeId === diplomeId && promoEnCours(ecole, p));
}

/** Which current promotions move to the new version; every way of closing repaints what reads the referential. */
function askPromosVersion(c: ContexteReferentiel, diplomeId: string, version: Version, promos: Promo[]): void {
  const { etat } = c;
  const date = frDate(version.date);
  const cochees = new Set(promos.map((p) => p.id));
  let appliquee = false;
  const ecole = etat.ecole();
  const actuelle = (p: Promo) => {
    const v = versionDe(etat.DATA, diplomeId, p.refV);
    return v ? 'actuellement : version du ' + frDate(v.date) : 'actuellement : référentiel non validé';
  };
  ouvrirDialogue({
    titre: `Version du ${date} validée`,
    sousTitre: () => "— à quelles promotions en cours l'appliquer ?",
    classe: 'dialogue-version',
    contenu: (m) => html`<ul class="promos-version">
        ${promos.map((p) => html`<li><label>
          <input type="checkbox" data-promo=${p.id} .checked=${live(cochees.has(p.id))} @change=${(e: Event) => {
            if ((e.target as HTMLInputElement).checked) cochees.add(p.id);
            else cochees.delete(p.id);
            m.rafraichir();
          }} />
          <span><span class="libelle-promo">${promoLabel(ecole, p)}</span><span class="version-actuelle">${actuelle(p)}</span></span>
        </label></li>`)}
      </ul>
      <p class="note-aide">${AIDE_DIALOGUE}</p>
      <div class="boutons-dialogue">
        <button type="button" class="n-appliquer-a-aucune" @click=${() => m.fermer()}>N'appliquer à aucune</button>
        <button type="button" class="appliquer principal" @click=${() => {
          const n = etat.promotions.modifier((liste) => appliquerVersion(liste, cochees, version.id));
          appliquee = true;
          c.annoncer(`Version du ${date} appliquée à ${n} promotion${n > 1 ? 's' : ''}.`);
          m.fermer();
        }}>Appliquer</button>
      </div>`,
    surFermeture: () => {
      if (!appliquee) c.annoncer('Version validée, appliquée à aucune promotion en cours.');
      etat.computeREF();
      etat.repeindre('donnees');
    },
  });
}

function valider(c: ContexteReferentiel): void {
  const { etat } = c;
  const D = etat.DATA.activeDiplome;
  const { date: dateChoisie, note } = c.constituer;
  c.constituer.date = '';
  c.constituer.note = '';
  let r!: Validation;
  // What followed the previous version is pinned to it: promotions and saved assessments are stored
  // when that changed them, the school data last, so that the repaint sees all three.
  etat.donnees.modifier((data) => {
    etat.promotions.modifierSi((promos) => {
      etat.evaluations.modifierSi((fiches) => {
        r = validerVersion(data, promos, fiches, dateChoisie, note, etat.aujourdhui());
        return r.fichesEpinglees;
      });
      return r.promosEpinglees;
    });
  });
  const date = frDate(r.version.date);
  const enCours = promosEnCours(c, D);
  if (r.prev && enCours.length) askPromosVersion(c, D, r.version, enCours);
  else if (enCours.length) c.annoncer(`Référentiel validé — version du ${date}, appliquée aux promotions de cette mention.`);
  else c.annoncer(`Référentiel validé — version du ${date}.`);
}

function ligneVersion(c: ContexteReferentiel, v: Version, enVigueur: boolean, aJour: boolean): TemplateResult {
  const { etat } = c;
  const D = etat.DATA.activeDiplome;
  const n = comptes(v.snap);
  const usage = versionUsage(etat.DATA, etat.promos, etat.fiches, D, v.id);
  const utilisee = estUtilisee(usage);
  const noms = usage.promos.map((p) => promoNomAuto(etat.DATA, p) || p.nom);
  return html`<div class="ligne version" role="row" data-version=${v.id}>
    <span class="date">${frDate(v.date)}</span>
    <span class="comptes">${n.ues} UE · ${n.ecs} EC · ${n.blocs} blocs · ${n.competences} compétences</span>
    <span class="note">${v.note}</span>
    <span class="etiquettes">
      ${enVigueur ? html`<span class="badge-version a-jour">en vigueur</span>` : nothing}
      ${utilisee ? html`<span class="usage">Utilisée par ${noms.length ? noms.join(', ') : 'aucune promotion'}${usage.fiches
        ? ` · ${usage.fiches} évaluation${usage.fiches > 1 ? 's' : ''}` : ''}</span>` : nothing}
    </span>
    <span class="actions">
      ${enVigueur && aJour ? nothing : boutonArme(c, 'retablir:' + v.id, 'Rétablir', () => {
        if (!changerReferentiel(c, (data) => restaurerVersion(data, v.id))) return;
        c.annoncer(`Version du ${frDate(v.date)} rétablie.`);
      }, 'Remplace le référentiel de travail par cette version')}
      ${utilisee ? nothing : boutonArme(c, 'version:' + v.id, 'Supprimer', () => {
        etat.donnees.modifierSi((data) => supprimerVersion(data, etat.promos, etat.fiches, D, v.id));
      })}
    </span>
  </div>`;
}

export function etapeValidation(c: ContexteReferentiel): TemplateResult {
  const { etat } = c;
  const D = etat.DATA.activeDiplome;
  const n = comptesVue(etat.DATA);
  const badge = badgeReferentiel(c);
  const nonPlanifiees = n.competences - n.planifiees;
  const date = c.constituer.date || aujourdhuiISO(etat.aujourdhui());
  const versions = versionsLues(etat.DATA, D);
  const e = etatVersions(etat.DATA, D);
  const idEnVigueur = e.etat === 'jamais' ? '' : etat.DATA.valide?.[D] ?? '';
  return html`<section class="panneau-editeur panneau-validation">
      <header class="panneau-tete">
        <h2>Valider le référentiel · ${libelleActif(c)}</h2>
        <span class="badge-version ${badge.classe}">${badge.texte}</span>
      </header>
      <p class="note-aide">${AIDE}</p>
      <p class="comptes-vue">${n.ues} UE · ${n.ecs} EC · ${n.blocs} blocs · ${n.competences} compétences · ${n.planifiees} planifiées sur un semestre</p>
      ${nonPlanifiees > 0 ? html`<p class="avertissement">${nonPlanifiees} compétence${nonPlanifiees > 1 ? 's ne sont rattachées' : " n'est rattachée"} à aucun semestre (étape 3).</p>` : nothing}
      <div class="formulaire-validation">
        <label class="champ"><span>Date</span>
          ${saisieDate({ valeur: date, classe: 'date-version', changer: (iso) => { c.constituer.date = iso; } })}</label>
        <input type="text" class="note-version" placeholder="Note (facultatif)" aria-label="Note" .value=${live(c.constituer.note)}
          @input=${(ev: Event) => { c.constituer.note = valeurDe(ev); }} />
        <button type="button" class="valider-version principal" @click=${() => valider(c)}>Valider cette version</button>
      </div>
    </section>
    ${versions.length ? html`<section class="panneau-editeur panneau-versions">
      <header class="panneau-tete"><h2>Versions du référentiel</h2><span class="compte">${versions.length}</span></header>
      <div class="grille grille-versions" role="table">
        ${versions.map((v) => ligneVersion(c, v, v.id === idEnVigueur, e.etat === 'a-jour'))}
      </div>
    </section>` : nothing}`;
}
