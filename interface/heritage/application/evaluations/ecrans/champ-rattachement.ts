import { html, nothing, type TemplateResult } from 'lit-html';
import { former } from '../../commun/pluriel';
import { couleurSure } from '../../referentiel/couleurs';
import { ecsOfSem, ueColor } from '../../referentiel/requetes';
import { basculerEc, basculerUe, ecsAffectes, uesChoisies } from '../rattachement';
import type { Assistant } from './assistant';

// "Rattachement au référentiel": the units and courses of the semester, narrowed by the service.

const sansPrefixe = (ue: string) => ue.replace(/^UE\s+/i, '');

export function champRattachement(a: Assistant): TemplateResult {
  const F = a.F;
  const { REF } = a.etat;
  const ecs = ecsOfSem(REF, F.semestre);
  const ues = [...new Set(ecs.map((e) => e.ue))];
  const restriction = ecsAffectes(a.etat.ecole(), F);
  const montresEc = restriction ? ecs.filter((e) => restriction.codes.has(e.ec) || F.ecCodes.includes(e.ec)) : ecs;
  const montresUe = restriction
    ? ues.filter((u) => F.ues.includes(u) || ecs.some((e) => e.ue === u && restriction.codes.has(e.ec)))
    : ues;
  const changer = (action: () => void) => a.modifier(action);
  const u = uesChoisies(F, ecs).length;
  const n = F.ecCodes.length;
  let indice = u || n
    ? [u ? `${u} UE` : '', n ? former('{n} EC sélectionné{s}', n, { n }) : 'aucun EC'].filter(Boolean).join(' · ')
    : 'Aucune UE ni EC précisé — toutes les compétences du semestre sont proposées';
  if (restriction)
    indice += ` · EC limités à ceux de ${restriction.enseignants.join(', ')} (${montresEc.length} sur ${ecs.length})`;
  return html`<fieldset class="champ">
    <legend>Unité d'enseignement</legend>
    <div class="puces">
      ${montresUe.length ? nothing : html`<span class="indice">Aucune UE à ce semestre.</span>`}
      ${montresUe.map((ue) => {
        const siens = ecs.filter((e) => e.ue === ue);
        const choisis = siens.filter((e) => F.ecCodes.includes(e.ec)).length;
        const choisie = F.ues.includes(ue);
        return html`<button type="button" class="puce puce-ue ${choisie && choisis < siens.length ? 'partielle' : ''}"
          aria-pressed=${choisie ? 'true' : 'false'} style=${`--teinte: ${couleurSure(ueColor(REF, ue))}`}
          @click=${() => changer(() => basculerUe(F, REF, ue))}>${sansPrefixe(ue)}${choisie ? html` <small>${choisis}/${siens.length}</small>` : nothing}</button>`;
      })}
    </div>
  </fieldset>
  <fieldset class="champ">
    <legend>Enseignements constitutifs</legend>
    <div class="puces">
      ${montresEc.map((e) => html`<button type="button" class="puce puce-ec" title=${e.ue}
        aria-pressed=${F.ecCodes.includes(e.ec) ? 'true' : 'false'} style=${`--teinte: ${couleurSure(e.couleur)}`}
        @click=${() => changer(() => basculerEc(F, REF, e.ec))}><b>${e.ec}</b> ${e.nom}</button>`)}
    </div>
    <p class="indice">${indice}</p>
  </fieldset>`;
}
