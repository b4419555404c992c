import { html, nothing, type TemplateResult } from 'lit-html';
import { live } from 'lit-html/directives/live.js';
import { repeat } from 'lit-html/directives/repeat.js';
import { message } from '../../commun/message';
import { critLabel } from '../../parametres/vocabulaire';
import { opIndex } from '../fiche';
import { libelleRef, ligKey, lignesOf, type Ligne } from '../lignes';
import { addLivrTo, attachTo, delier, detachCode, linkSelection, removeLivrFrom } from '../regroupements';
import type { Assistant } from './assistant';
import { LONGUEUR_MAX } from './longueurs';
import { rangee } from './rangee';
import { estEnregistree } from '../enregistrement';
import { magnetDrag, type Lacher } from './glisser';

// Step 3, "Formulation": grouping competencies into lines, wording them, attaching deliverables.

const AIDE =
  "Tout se fait à l'aimant : en approchant une pastille d'une ligne, celle-ci s'allume et la pastille vient s'y coller. " +
  "Un code de compétence déposé sur une autre ligne réunit les deux en une compétence opérationnelle ; lâché à l'écart des lignes, il quitte son groupe. " +
  "Un livrable déposé sur une ligne lui est associé ; sorti de la ligne, il en est retiré.";

function lacher(a: Assistant, l: Lacher): void {
  a.modifierSi((F) => {
    if (l.genre === 'competence') return l.cible ? attachTo(F, l.cible, l.valeur) : detachCode(F, l.valeur);
    if (l.cible) return addLivrTo(F, l.cible, l.valeur);
    return l.source ? removeLivrFrom(F, l.source, l.valeur) : false;
  });
}

function ligne(a: Assistant, l: Ligne, rang: number): TemplateResult {
  const F = a.F;
  const cle = ligKey(l);
  const coche = a.coches.includes(cle);
  const cocher = () => {
    a.coches = coche ? a.coches.filter((k) => k !== cle) : [...a.coches, cle];
    a.peindre();
  };
  const porteur = l.op ?? l.items[0];
  const formuler = (e: Event) => a.modifier(() => {
    porteur.libelle = (e.target as HTMLTextAreaElement).value;
  });
  return html`<li class="ligne-formulation ${l.op ? 'groupe' : ''}" data-zone-ligne=${cle}>
    <div class="ligne-tete">
      <input type="checkbox" aria-label=${'Sélectionner la ligne ' + rang} .checked=${live(coche)} @change=${cocher} />
      ${l.op ? html`<span class="etiquette-op">OP ${opIndex(F, l.op.id)}</span>` : nothing}
      ${l.items.map((it) => {
        const lib = libelleRef(a.etat.REF, it.code);
        return html`<span class="puce puce-code" data-glisse="competence" data-valeur=${it.code} data-source=${cle}
          data-groupe=${l.op ? 'oui' : 'non'}
          title=${`${it.code} · ${lib} — glisser vers une autre ligne pour réunir, ou à l'écart pour détacher`}><b>${it.code}</b> ${lib}</span>`;
      })}
      ${l.op ? html`<button type="button" class="delier" @click=${() => {
        a.coches = [];
        a.modifier((F) => delier(F, l.op!.id));
        message('Compétences déliées.');
      }}>Délier</button>` : nothing}
    </div>
    <label class="formulation">${critLabel(a.etat.PREFS)}
      <textarea rows="2" maxlength=${LONGUEUR_MAX.formulation} data-formulation=${l.op ? l.op.id : ''}
        placeholder=${l.op ? 'Formuler ce qui est attendu pour ce regroupement…' : 'Formuler ce qui est attendu (sinon l\'intitulé du référentiel)…'}
        .value=${live(porteur.libelle)} @input=${formuler}></textarea>
    </label>
    <div class="livrables-ligne">
      ${porteur.livrables.length
        ? porteur.livrables.map((nom) => html`<button type="button" class="puce puce-livrable" title="Glisser à l'écart pour retirer"
            aria-label=${`${nom} — retirer de la ligne ${rang}`}
            data-glisse="livrable" data-valeur=${nom} data-source=${cle}
            @click=${() => a.modifierSi((F) => removeLivrFrom(F, cle, nom))}>${nom}</button>`)
        : html`<span class="indice">aucun livrable — glisse-en un ici</span>`}
      ${associerLivrable(a, cle, rang, porteur.livrables)}
    </div>
  </li>`;
}

/** The way to attach a deliverable without dragging: a menu of those the line does not hold yet. */
function associerLivrable(a: Assistant, cle: string, rang: number, tenus: readonly string[]): TemplateResult | typeof nothing {
  const offerts = a.F.livrables.filter((nom) => !tenus.includes(nom));
  if (!offerts.length) return nothing;
  return html`<select class="associer-livrable" aria-label=${`Associer un livrable à la ligne ${rang}`} .value=${live('')}
    @change=${(e: Event) => {
      const choix = e.target as HTMLSelectElement;
      const nom = choix.value;
      choix.value = '';
      if (nom) a.modifierSi((F) => addLivrTo(F, cle, nom));
    }}>
    <option value="">+ Associer un livrable…</option>
    ${offerts.map((nom) => html`<option value=${nom}>${nom}</option>`)}
  </select>`;
}

export function etapeFormulation(a: Assistant): TemplateResult {
  const F = a.F;
  const lignes = lignesOf(F);
  const lier = () => {
    a.modifier((F) => {
      const g = linkSelection(F, a.coches);
      a.coches = [];
      if (g) a.focusGroupe = g.id;
    });
  };
  const n = a.coches.length;
  return html`<section class="panneau formulation-panneau" aria-labelledby="titre-etape-3"
      @pointerdown=${(e: PointerEvent) => magnetDrag(e, (l) => lacher(a, l))}>
    <h2 id="titre-etape-3">Formulation</h2>
    <div class="formulation-corps">
    <div class="palette">
      <h3>À glisser</h3>
      <p class="aide">${AIDE}</p>
      <div class="puces">
        ${F.livrables.length
          ? F.livrables.map((nom) => html`<span class="puce puce-livrable" title="Glisser sur une ligne pour l'associer"
              data-glisse="livrable" data-valeur=${nom} data-source="">${nom}</span>`)
          : html`<span class="indice">Aucun livrable — reviens à l'étape 1.</span>`}
      </div>
    </div>
    <div class="lignes">
      <h3>Lignes de l'évaluation <span class="compteur">${lignes.length}</span></h3>
      <div class="outils">
        <span class="indice">${n ? `${n} ligne(s) cochée(s)` : 'Glisse-dépose, ou coche deux lignes et clique « Lier ».'}</span>
        <button type="button" ?disabled=${n < 2} @click=${lier}>Lier les lignes cochées</button>
        <button type="button" @click=${() => { a.coches = []; a.peindre(); }}>Tout décocher</button>
      </div>
      ${lignes.length
        ? html`<ol class="lignes-liste">${repeat(lignes, ligKey, (l, i) => ligne(a, l, i + 1))}</ol>`
        : html`<p class="vide">Aucune compétence retenue. Reviens à l'étape 2.</p>`}
    </div>
    </div>
    ${rangee(a, {
      precedent: ['← Compétences', 2],
      indice: estEnregistree(a.etat)
        ? 'Déjà dans « Mes évaluations » — enregistre pour la mettre à jour, le Word et l\'Excel se génèrent de là-bas.'
        : 'Enregistre-la pour la retrouver dans « Mes évaluations » : c\'est de là que sortent le Word et l\'Excel.',
      enregistrer: ["Enregistrer l'évaluation", 3],
    })}
  </section>`;
}
