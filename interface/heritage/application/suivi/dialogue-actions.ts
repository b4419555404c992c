import { html, nothing, type TemplateResult } from 'lit-html';
import { former } from '../commun/pluriel';
import { FORMATS, NOM_FORMAT, type Format, type Mode } from '../exports/exporter';
import type { Fiche } from './fiche-lue';
import { nbIndiv, promoRestituee, promosRestitution, rendusManquants, saisieOrvel, type ContexteSuivi } from './statut';

// The content of the actions dialog of one saved assessment.

export interface ActionsDialogue {
  evaluer(): void;
  exporter(format: Format, mode: Mode): void;
  dupliquer(): void;
  terminer(): void;
  rouvrir(): void;
  restitution(promo: string): void;
  annuler(): void;
  retablir(): void;
  supprimerIndividuelles(): void;
  /** Whether the deletion of the individual results is armed. */
  indivArme: boolean;
  /** The displayed name of a promotion (its short name while it is in progress). */
  promoAffichee(nom: string): string;
}

const EXTENSION: Record<Format, string> = { docx: '.docx', xlsx: '.xlsx', odt: '.odt', ods: '.ods' };

function rangeeExport(titre: string, mode: Mode, a: ActionsDialogue): TemplateResult {
  return html`<div class="export-rangee">
    <div class="export-titre">${titre}</div>
    <div class="export-boutons">
      ${FORMATS.map((fmt) => html`<button type="button" data-format=${fmt} data-mode=${mode} @click=${() => a.exporter(fmt, mode)}>
        ${NOM_FORMAT[fmt]} <small>${EXTENSION[fmt]}</small></button>`)}
    </div>
  </div>`;
}

function actionsSuivi(f: Fiche, ctx: ContexteSuivi, a: ActionsDialogue): TemplateResult {
  if (f.annulee) {
    const n = nbIndiv(f);
    return html`<button type="button" @click=${a.retablir}>Rétablir l'évaluation</button>
      ${n > 0
        ? html`<button type="button" class="danger ${a.indivArme ? 'arme' : ''}" @click=${a.supprimerIndividuelles}>
            ${a.indivArme ? 'Confirmer : supprimer définitivement' : `Supprimer les évaluations individuelles ${n}`}</button>`
        : html`<p class="indice">Aucune évaluation individuelle : l'évaluation peut être supprimée.</p>`}`;
  }
  const s = (f.suivi ?? {}) as { evalue?: string };
  let finir: TemplateResult | typeof nothing = nothing;
  if (s.evalue) finir = html`<button type="button" @click=${a.rouvrir}>Rouvrir l'évaluation</button>`;
  else if (!ctx.eleves) finir = html`<button type="button" @click=${a.terminer}>Marquer l'évaluation terminée</button>`;
  else {
    const { any, full, tot } = saisieOrvel(f, ctx);
    if (any > 0 && full < tot) {
      const m = rendusManquants(f, ctx);
      finir = html`<span class="action-terminer" title=${m ? former('{m} élève{s} sans statut de rendu : à renseigner dans l\'évaluation', m, { m }) : nothing}>
        <button type="button" ?disabled=${m > 0} @click=${a.terminer}>Terminer l'évaluation (${full}/${tot})</button>
        ${m > 0 ? html`<span class="indice">${m} sans rendu</span>` : nothing}</span>`;
    }
  }
  const promos = promosRestitution(f);
  return html`${finir}
    ${promos.map((p) => html`<button type="button" @click=${() => a.restitution(p)}>
      ${promoRestituee(f, p) ? 'Annuler la restitution' : 'Marquer restituée'}${promos.length > 1 ? ` — ${a.promoAffichee(p)}` : ''}</button>`)}
    <button type="button" class="danger" @click=${a.annuler}>Annuler l'évaluation</button>`;
}

export function contenuActions(f: Fiche, ctx: ContexteSuivi, a: ActionsDialogue): TemplateResult {
  if (f.annulee) return html`<section><h3>Autres actions</h3>${actionsSuivi(f, ctx, a)}</section>`;
  return html`
    ${ctx.eleves ? html`<section><h3>Évaluer</h3><button type="button" data-sai @click=${a.evaluer}>Évaluer les élèves</button></section>` : nothing}
    <section><h3>Exporter</h3>
      ${ctx.eleves
        ? html`${rangeeExport("L'évaluation · grille vierge", 'eval', a)}${rangeeExport('Les restitutions · résultats par élève', 'rest', a)}`
        : rangeeExport('Grille à remplir à la main', 'eval', a)}
    </section>
    <section><h3>Autres actions</h3>
      <button type="button" @click=${a.dupliquer}>Dupliquer</button>
      ${actionsSuivi(f, ctx, a)}
    </section>`;
}
