import { html, type TemplateResult } from 'lit-html';
import { live } from 'lit-html/directives/live.js';
import { echellesProposees, niveauxDe, type ReglagesEchelles } from '../evaluations/echelles';
import type { ContexteReglages } from './contexte-reglages';
import { activerEchelle, choisirDefaut, fixerNiveauxLibres, refusNiveauxLibres } from './reglages-echelles';

// Panel "Échelles d'évaluation".

const AIDE = "Les échelles cochées sont actives ; celle marquée « par défaut » s'applique à toute nouvelle évaluation et ne se change pas depuis l'évaluation. Une évaluation déjà enregistrée garde son échelle.";

export function panneauEchelles(c: ContexteReglages): TemplateResult {
  const ech = c.etat.ECH as ReglagesEchelles;
  const apres = (changer: (ech: ReglagesEchelles) => boolean, texte?: string) => {
    if (c.etat.echelles.modifierSi((ECH) => changer(ECH as ReglagesEchelles)) && texte) c.annoncer(texte);
    c.peindre();
  };
  return html`<section class="panneau-reglages panneau-echelles">
    <header class="panneau-tete"><h2>Échelles d'évaluation</h2></header>
    <p class="note-aide">${AIDE}</p>
    ${echellesProposees().map((e) => {
      const actif = ech.actifs.includes(e.cle);
      const parDefaut = ech.def === e.cle;
      const niveaux = niveauxDe(e.cle, ech);
      return html`<div class="echelle" data-echelle=${e.cle}>
        <input type="checkbox" class="activer" aria-label=${'Activer ' + e.nom} .checked=${live(actif)} ?disabled=${parDefaut}
          @change=${(ev: Event) => apres((ech) => activerEchelle(ech, e.cle, (ev.target as HTMLInputElement).checked))} />
        <strong class="nom">${e.nom}</strong>
        <label class="par-defaut"><input type="radio" name="echelle-defaut" .checked=${live(parDefaut)} ?disabled=${!actif}
          @change=${() => apres((ech) => choisirDefaut(ech, e.cle), 'Échelle par défaut : ' + e.nom)} /> par défaut</label>
        ${e.cle === 'libre'
          ? html`<span class="champ-verifie niveaux-libres-champ">
              <input type="text" class="niveaux-libres" aria-label="Niveaux de l'échelle personnalisée" placeholder="Niveau 1 / Niveau 2 / …"
                .value=${live(niveaux.join(' / '))} ?aria-invalid=${live(false)} @change=${(ev: Event) => {
                  const champ = ev.target as HTMLInputElement;
                  const refus = refusNiveauxLibres(champ.value);
                  // Refused, the text stays in the field to be corrected.
                  if (refus === null) apres((ech) => fixerNiveauxLibres(ech, champ.value));
                  else {
                    champ.setAttribute('aria-invalid', 'true');
                    const raison = champ.nextElementSibling as HTMLElement;
                    raison.textContent = refus;
                    raison.hidden = false;
                  }
                }} />
              <span class="erreur-champ" role="alert" ?hidden=${live(true)}></span>
            </span>`
          : html`<span class="niveaux">${niveaux.map((n, i) => html`<span class="pilule">${i + 1}. ${n}</span>`)}</span>`}
      </div>`;
    })}
  </section>`;
}
