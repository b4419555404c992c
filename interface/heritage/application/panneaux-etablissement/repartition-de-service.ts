import { html, nothing, type TemplateResult } from 'lit-html';
import { tidy } from '../commun/texte';
import { anneeScolaire, asOf, asStart } from '../etablissement/annee-scolaire';
import { promoAnneeAt, promoEcs, promoShort, type EcDePromo } from '../etablissement/cohortes';
import { libellesDistincts } from '../etablissement/saisies';
import { affGet } from '../etablissement/service';
import { promoDuree } from '../etablissement/promotions';
import type { Promo } from '../etablissement/types';
import { semsOfAnnee } from '../referentiel/codes';
import { couleurSure } from '../referentiel/couleurs';
import { dipLabel, diplomeDe } from '../referentiel/nommage';
import type { Enseignant } from '../referentiel/types';
import { attribuer, retirerAttribution } from './actions/service';
import type { Contexte } from './editeur';

// Pane "Répartition de service": who teaches which course to which current promotion, per school year.

const AIDE = "Pour chaque promotion en cours, les enseignements constitutifs de son année dans le référentiel de sa mention, et qui les assure. À l'étape 1 d'une évaluation, choisir un ou plusieurs enseignants limite les EC proposés à ceux qu'ils assurent pour les promotions cochées.";

/** The year and promotion chosen, remembered while the application runs. */
export interface EtatRepartition {
  anneeService: string | null;
  promoService: string | null;
}

const ANNEES_PROPOSEES = 5;

function choixAnnee(c: Contexte, choix: EtatRepartition, maintenant: string, as: string): TemplateResult {
  const y0 = asStart(maintenant)!;
  const annees = Array.from({ length: ANNEES_PROPOSEES }, (_, i) => asOf(y0 - ANNEES_PROPOSEES + 1 + i));
  return html`<div class="segments annees-service" role="radiogroup" aria-label="Année scolaire">
    ${annees.map((a) => html`<button type="button" role="radio" aria-checked=${a === as ? 'true' : 'false'} data-annee=${a}
      @click=${() => { choix.anneeService = a; c.peindre(); }}>${a}${a === maintenant ? ' ●' : ''}</button>`)}
  </div>`;
}

function cadre(contenu: TemplateResult): TemplateResult {
  return html`<section class="panneau-editeur panneau-affect">
    <header class="panneau-tete"><h2>Répartition de service</h2></header>
    ${contenu}
  </section>`;
}

function cours(c: Contexte, p: Promo, as: string, ec: EcDePromo, profs: Enseignant[]): TemplateResult {
  const restants = c.etat.DATA.enseignants.filter((t) => !profs.includes(t));
  return html`<li class="cours" data-ec=${ec.id}>
    <span class="pastille" style=${'background: ' + couleurSure(ec.couleur)}></span>
    <span class="code">${ec.code}</span> <span class="nom">${ec.nom}</span>
    <span class="enseignants">
      ${profs.map((t) => html`<span class="pilule">${t.nom}
        <button type="button" class="retirer-enseignant" aria-label=${'Retirer ' + t.nom} title=${'Retirer ' + t.nom}
          @click=${() => { retirerAttribution(c.etat, p.id, as, ec.id, t.id); c.peindre(); }}>×</button></span>`)}
      ${restants.length
        ? html`<select class="ajouter-enseignant" aria-label="+ enseignant"
            @change=${(e: Event) => {
              const choix = e.target as HTMLSelectElement;
              if (choix.value) attribuer(c.etat, p.id, as, ec.id, choix.value);
              // The options are redrawn in place: the choice goes back to its title.
              choix.value = '';
              c.peindre();
            }}>
            <option value="" selected>+ enseignant</option>
            ${restants.map((t) => html`<option value=${t.id}>${t.nom}</option>`)}
          </select>`
        : nothing}
    </span>
  </li>`;
}

function detail(c: Contexte, p: Promo, as: string): TemplateResult {
  const { DATA } = c.etat;
  const ecole = c.etat.ecole();
  const a = promoAnneeAt(ecole, p, as);
  const ecs = promoEcs(ecole, p, as);
  const attribues = affGet(DATA, p.id, as, c.etat.aujourdhui());
  // Teachers that no longer exist are left out.
  const profsDe = (ecId: string): Enseignant[] => {
    const ids = attribues[ecId];
    return Array.isArray(ids) ? DATA.enseignants.filter((t) => ids.includes(t.id)) : [];
  };
  const sans = ecs.filter((ec) => profsDe(ec.id).length === 0).length;
  const parUe = new Map<string, EcDePromo[]>();
  for (const ec of ecs) {
    const ue = tidy(ec.ue) || 'Sans UE';
    parUe.set(ue, [...(parUe.get(ue) ?? []), ec]);
  }
  const court = promoShort(ecole, p) || p.nom;
  const parEnseignant = DATA.enseignants
    .map((t) => ({ t, liste: ecs.filter((ec) => profsDe(ec.id).includes(t)) }))
    .filter((x) => x.liste.length);
  return html`<div class="detail-promo" data-promo=${p.id}>
    <h3>${court} · ${p.nom} · ${dipLabel(diplomeDe(DATA, p.diplomeId))}</h3>
    <p class="resume">Année ${a} en ${as} · ${semsOfAnnee(a).join(' et ')} · ${ecs.length} EC${sans
      ? html` · <strong>${sans} sans enseignant</strong>`
      : ' · tous attribués'}</p>
    ${[...parUe].map(([ue, liste]) => html`<div class="groupe-ue"><h4>${ue}</h4>
      <ul>${liste.map((ec) => cours(c, p, as, ec, profsDe(ec.id)))}</ul></div>`)}
    ${parEnseignant.length
      ? html`<div class="par-enseignant"><h4>Par enseignant</h4>
          ${parEnseignant.map(({ t, liste }) => html`<div class="ligne"><span class="nom">${t.nom}</span>
            ${liste.map((ec) => html`<span class="pilule">${ec.code} · ${ec.nom}</span>`)}</div>`)}
        </div>`
      : nothing}
  </div>`;
}

export function paneRepartition(c: Contexte, choix: EtatRepartition): TemplateResult {
  const { etat } = c;
  const maintenant = anneeScolaire(null, etat.aujourdhui());
  const as = choix.anneeService ?? maintenant;
  const ecole = etat.ecole();
  const rangDip = (p: Promo) => etat.DATA.diplomes.findIndex((d) => d.id === p.diplomeId);
  const enCours = etat.promos
    .map((p) => ({ p, a: promoAnneeAt(ecole, p, as) }))
    .filter(({ p, a }) => a >= 1 && a <= promoDuree(etat.DATA, p))
    .sort((x, y) => rangDip(x.p) - rangDip(y.p) || x.a - y.a)
    .map(({ p }) => p);
  const annees = choixAnnee(c, choix, maintenant, as);
  if (!etat.DATA.enseignants.length) return cadre(html`${annees}<p class="vide">Ajoute d'abord les enseignants (volet Enseignants).</p>`);
  if (!enCours.length) return cadre(html`${annees}<p class="vide">Aucune promotion en ${as} (volet Promotions).</p>`);
  const choisie = enCours.find((p) => p.id === choix.promoService) ?? enCours[0]!;
  // Two mentions may share a code: their promotions' buttons must still differ.
  const libelles = libellesDistincts(enCours.map((p) => promoShort(ecole, p) || p.nom));
  return cadre(html`<p class="note-aide">${AIDE}</p>
    ${annees}
    <div class="segments promos-service">
      ${enCours.map((p, i) => html`<button type="button" aria-pressed=${p === choisie ? 'true' : 'false'} data-promo=${p.id}
        title=${p.nom + ' · ' + dipLabel(diplomeDe(etat.DATA, p.diplomeId))}
        @click=${() => { choix.promoService = p.id; c.peindre(); }}>${libelles[i]}</button>`)}
    </div>
    ${detail(c, choisie, as)}`);
}
