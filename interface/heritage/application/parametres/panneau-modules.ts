import { html, nothing, type TemplateResult } from 'lit-html';
import { live } from 'lit-html/directives/live.js';
import { basculerModule, etatModule, module, MODULES, modulesActifs, remettreParDefaut } from './modules';
import type { ContexteReglages } from './contexte-reglages';

// Panel "Modules de l'application".

/**
 * Two messages when a dependent module goes off too: that one stays by the switch that acted, the
 * switch's own confirmation shows as every short confirmation does.
 */
function changer(c: ContexteReglages, cle: string, actif: boolean): void {
  let bascule = null as ReturnType<typeof basculerModule>;
  c.etat.modules.modifierSi((MOD) => (bascule = basculerModule(MOD, cle, actif)) !== null);
  c.noteModule = bascule && bascule.dependances.length ? { cle, textes: bascule.dependances } : null;
  if (bascule) {
    c.etat.repeindre('donnees');
    c.annoncer(bascule.message);
  }
  c.peindre();
}

export function panneauModules(c: ContexteReglages): TemplateResult {
  const { MOD } = c.etat;
  return html`<section class="panneau-reglages panneau-modules">
    <header class="panneau-tete">
      <h2>Modules de l'application</h2>
      <span class="compte">${modulesActifs(MOD)} / ${MODULES.length}</span>
      <button type="button" class="modules-defaut" @click=${() => {
        c.noteModule = null;
        c.etat.modules.modifier(remettreParDefaut);
        c.etat.repeindre('donnees');
        c.annoncer('Modules remis par défaut.');
        c.peindre();
      }}>Valeurs par défaut</button>
    </header>
    ${MODULES.map((m) => {
      const { actif, modifiable, statut } = etatModule(MOD, m);
      const requis = m.requiert ? module(m.requiert) : undefined;
      const grise = requis !== undefined && MOD[requis.cle] !== true;
      return html`<div class="module ${grise ? 'grise' : ''}" data-module=${m.cle}>
        <input type="checkbox" role="switch" class="interrupteur" aria-label=${m.nom} .checked=${live(actif)} ?disabled=${!modifiable}
          @change=${(e: Event) => changer(c, m.cle, (e.target as HTMLInputElement).checked)} />
        <div class="module-texte">
          <strong class="nom">${m.nom}</strong>
          ${requis ? html`<span class="indice">nécessite le module ${requis.nom}</span>` : nothing}
          <p class="description">${m.description}</p>
          ${statut ? html`<p class="statut">${statut}</p>` : nothing}
        </div>
        ${m.visite ? html`<button type="button" class="visite" data-parcours=${m.visite}>Visite guidée</button>` : nothing}
        ${c.noteModule?.cle === m.cle ? c.noteModule.textes.map((t) => html`<p class="note-module avertissement" role="status">${t}</p>`) : nothing}
      </div>`;
    })}
  </section>`;
}
