import { html, type TemplateResult } from 'lit-html';
import { LIMITES } from '../etablissement/saisies';
import type { Etab } from '../referentiel/types';
import { champTexte } from './champ-texte';
import type { Contexte } from './editeur';

// Pane "Établissement": the school record, created empty the first time it is shown.

const CHAMPS: readonly [keyof Etab, string, string, number][] = [
  ['nom', "Nom de l'établissement", 'Lycée …', LIMITES.nomEtablissement],
  ['uai', 'Code UAI (RNE)', '0000000A', LIMITES.uai],
  ['ville', 'Ville', '', LIMITES.ville],
  ['academie', 'Académie', '', LIMITES.academie],
];

export function paneEtablissement(c: Contexte): TemplateResult {
  const { DATA } = c.etat;
  // Created in memory only; stored with the first field typed.
  const etab = (DATA.etab ??= { nom: '', uai: '', ville: '', academie: '' });
  return html`<section class="panneau-editeur panneau-etab">
    <header class="panneau-tete"><h2>Établissement</h2></header>
    <p class="note-aide">Le nom de l'établissement figure en tête des documents Word et Excel exportés.</p>
    <div class="champs-deux-colonnes">
      ${CHAMPS.map(([cle, libelle, exemple, max]) => html`<label class="champ">
        <span>${libelle}</span>
        ${champTexte({ classe: 'etab-' + cle, etiquette: libelle, placeholder: exemple, valeur: typeof etab[cle] === 'string' ? etab[cle] : '', max, nom: true,
          enregistrer: (v) => c.etat.donnees.modifier(() => { etab[cle] = v; }, { projection: false }) })}
      </label>`)}
    </div>
  </section>`;
}
