import { html, nothing, type TemplateResult } from 'lit-html';
import { saisieDate } from '../../commun/saisie-date';
import { SEMS } from '../../referentiel/codes';
import { dnLabel } from '../../referentiel/nommage';
import { compsFor } from '../../referentiel/requetes';
import { anneeFiche, anneeScolaireFiche, applySemDate, semestresDeAnnee } from '../calendrier';
import { setSemestre } from '../lignes';
import type { Assistant } from './assistant';

// "Dates prévues" and "Semestre" of step 1: the semester follows the dates until picked by hand.

export function champDates(a: Assistant): TemplateResult {
  const F = a.F;
  const fixer = (cle: 'distribPrev' | 'renduPrev', valeur: string) => a.modifier((F) => {
    if (valeur) F[cle] = valeur;
    else delete F[cle];
    if (cle === 'distribPrev') applySemDate(a.etat.ecole(), F, a.etat.REF);
  });
  return html`<fieldset class="champ">
    <legend>Dates prévues <small>(facultatif)</small></legend>
    <label>Distribution aux élèves
      ${saisieDate({ valeur: F.distribPrev ?? '', changer: (iso) => fixer('distribPrev', iso) })}
    </label>
    <label>Date butoir de rendu
      ${saisieDate({ valeur: F.renduPrev ?? '', min: F.distribPrev || undefined, changer: (iso) => fixer('renduPrev', iso) })}
    </label>
  </fieldset>`;
}

export function champSemestre(a: Assistant): TemplateResult {
  const F = a.F;
  const { REF, DATA } = a.etat;
  const ecole = a.etat.ecole();
  const annee = anneeFiche(ecole, F);
  const permis = annee ? semestresDeAnnee(annee) : [...SEMS];
  const choisir = (s: string) => a.modifier((F) => {
    F.semManuel = true;
    setSemestre(F, s, REF);
  });
  const suivre = () => a.modifier((F) => {
    F.semManuel = false;
    applySemDate(a.etat.ecole(), F, REF);
  });
  const dn = a.etat.MOD.dn === true ? dnLabel(DATA, F.semestre, true) : '';
  const morceaux = [
    `${compsFor(REF, F.semestre).length} compétences mobilisées`,
    annee ? `semestres d'année ${annee}` : '',
    `année scolaire ${anneeScolaireFiche(F, ecole.aujourdhui)}`,
  ].filter(Boolean);
  return html`<fieldset class="champ">
    <legend>Semestre</legend>
    <div class="segment" role="group" aria-label="Semestre">
      ${SEMS.map((s) => {
        const hors = !permis.includes(s);
        return html`<button type="button" aria-pressed=${F.semestre === s ? 'true' : 'false'} ?disabled=${hors}
          title=${hors ? `Hors de l'année ${annee}` + (F.classe ? ` (${F.classe})` : '') : nothing}
          @click=${() => choisir(s)}>${s}</button>`;
      })}
    </div>
    <p class="indice">
      ${dn ? html`<span class="badge-dn">${dn}</span> ` : nothing}${morceaux.join(' · ')}${F.semManuel
        ? html` · <button type="button" class="lien" @click=${suivre}>suivre la date</button>`
        : nothing}
    </p>
  </fieldset>`;
}
