import { html, nothing, type TemplateResult } from 'lit-html';
import { estObjet, texte } from '../commun/objets';
import { saisieDate } from '../commun/saisie-date';
import { former } from '../commun/pluriel';
import type { DatePrevue, DateSuivi } from './actions';
import type { Fiche } from './fiche-lue';
import {
  ETAPES, STATUTS, etatEtape, fmtDLong, infobulleSuivi, ligneSuivante, pointsFrise, rendusManquants, saisieOrvel,
  type ContexteSuivi, type Statut, type Suivi,
} from './statut';

// The "Suivi" cell of the list: five dots, the status and the next thing to do, and the small
// editor of one step's dates under the dot that opened it.

export interface ActionsFrise {
  /** Opens the editor of a step, or closes it when it is the open one. */
  basculerEditeur(id: string, etape: number): void;
  dateSuivi(id: string, cle: DateSuivi, valeur: string): void;
  datePrevue(id: string, cle: DatePrevue, valeur: string): void;
}

/** What the cell says of the assessment, derived once per record: each walks its students' results. */
export interface TextesSuivi { infobulle: string; suivante: string }

export function textesSuivi(f: Fiche, st: Statut, ctx: ContexteSuivi): TextesSuivi {
  return { infobulle: infobulleSuivi(f, ctx), suivante: ligneSuivante(f, st, ctx) };
}

export function celluleSuivi(f: Fiche, st: Statut, ctx: ContexteSuivi, textes: TextesSuivi, etapeOuverte: number | null, a: ActionsFrise): TemplateResult {
  const points = pointsFrise(st);
  const annulee = st === 'annulee';
  return html`<div class="frise" title=${textes.infobulle}>
    <div class="frise-points">
      ${ETAPES.map((label, k) =>
        annulee
          ? html`<span class="frise-point ${points[k]}"><span class="pastille"></span><span class="frise-label">${label}</span></span>`
          : html`<button type="button" class="frise-point ${points[k]} ${k === STATUTS[st].etape ? 'courant' : ''} ${etapeOuverte === k ? 'ouvert' : ''}"
              data-etape=${k} title=${`${label} — modifier les dates`} aria-label=${label} aria-expanded=${etapeOuverte === k ? 'true' : 'false'}
              @click=${(e: Event) => {
                e.stopPropagation();
                a.basculerEditeur(f.id, k);
              }}><span class="pastille"></span><span class="frise-label">${label}</span></button>`,
      )}
    </div>
    <div class="frise-statut">${STATUTS[st].label}</div>
    <div class="frise-suivante">${textes.suivante}</div>
    ${etapeOuverte !== null && !annulee ? editeurEtape(f, st, ctx, etapeOuverte, a) : nothing}
  </div>`;
}

function champDate(label: string, valeur: string, changer: (v: string) => void, desactive = false): TemplateResult {
  return html`<label class="editeur-champ">${label}
    ${saisieDate({ valeur, changer, desactive })}
  </label>`;
}

function editeurEtape(f: Fiche, st: Statut, ctx: ContexteSuivi, k: number, a: ActionsFrise): TemplateResult {
  const s = (estObjet(f.suivi) ? f.suivi : {}) as Suivi;
  const suivi = (cle: DateSuivi) => (v: string) => a.dateSuivi(f.id, cle, v);
  const prevue = (cle: DatePrevue) => (v: string) => a.datePrevue(f.id, cle, v);
  const aujourdhui = (cle: DateSuivi, label: string) =>
    s[cle] ? nothing : html`<button type="button" class="editeur-aujourdhui" @click=${() => a.dateSuivi(f.id, cle, ctx.aujourdhui)}>${label}</button>`;
  let corps: TemplateResult;
  switch (k) {
    case 0:
      corps = html`<p>Saisie le ${fmtDLong(texte(s.saisie) || texte(f.date))}</p>
        <p class="indice">Date enregistrée automatiquement à la création.</p>`;
      break;
    case 1:
      corps = html`${champDate('Prévue le', texte(f.distribPrev), prevue('distribPrev'))}
        ${champDate('Faite le', texte(s.distrib), suivi('distrib'))} ${aujourdhui('distrib', "Distribuée aujourd'hui")}`;
      break;
    case 2:
      corps = html`${champDate('Prévu le', texte(f.renduPrev) || texte(s.butoir), prevue('renduPrev'))}
        ${champDate('Rendu le', texte(s.rendu), suivi('rendu'))} ${aujourdhui('rendu', "Rendue aujourd'hui")}`;
      break;
    case 3: {
      const manquants = s.evalue ? 0 : rendusManquants(f, ctx);
      const saisie = ctx.eleves ? saisieOrvel(f, ctx) : null;
      corps = html`${champDate('Commencée le', texte(s.evalDebut), suivi('evalDebut'))}
        ${manquants > 0
          ? html`<p class="avertissement">${former('{m} élève{s} sans « Rendu », « Non rendu » ou « Dispensé » : à renseigner dans l\'évaluation avant de la terminer.', manquants, { m: manquants })}</p>`
          : html`${champDate('Terminée le', texte(s.evalue), suivi('evalue'))} ${aujourdhui('evalue', "Terminée aujourd'hui")}`}
        ${saisie && saisie.any > 0 ? html`<p class="indice">Saisie dans ORVEL : ${saisie.full}/${saisie.tot} élèves</p>` : nothing}
        ${!ctx.eleves && s.exporte ? html`<p class="indice">Grille exportée le ${fmtDLong(s.exporte)}</p>` : nothing}`;
      break;
    }
    default:
      corps = html`${champDate('Restituée le', texte(s.restitue), suivi('restitue'))} ${aujourdhui('restitue', "Restituée aujourd'hui")}`;
  }
  return html`<div class="editeur-etape" role="group" aria-label=${ETAPES[k]!} @click=${(e: Event) => e.stopPropagation()}>
    <div class="editeur-tete"><strong>${ETAPES[k]}</strong> <span class="editeur-etat">${etatEtape(st, k)}</span></div>
    ${corps}
  </div>`;
}
