import { html } from 'lit-html';
import { ouvrirDialogue } from '../../../src/commun/dialogue';
import { CLES } from '../etat/stockage';

const NOMS: Record<string, string> = {
  [CLES.data]: "l'établissement et le référentiel",
  [CLES.promos]: 'les promotions',
  [CLES.fiches]: 'les évaluations enregistrées',
  [CLES.draft]: "l'évaluation en cours",
  [CLES.prefs]: 'les préférences',
  [CLES.echelles]: 'les échelles',
  [CLES.modules]: 'les modules',
  [CLES.ref]: 'le référentiel',
  [CLES.supports]: 'les livrables',
};

/** Tells the teacher which records could not be read, and where their text is kept. */
export function avertirMisesDeCote(misesDeCote: readonly { cle: string; copie: string }[]): void {
  if (!misesDeCote.length) return;
  ouvrirDialogue({
    titre: 'Données illisibles mises de côté',
    classe: 'dialogue-mises-de-cote',
    contenu: (d) => html`
      <p>Ces données étaient endommagées et n'ont pas pu être lues ; ORVEL les remplace par des données vides, et garde leur texte d'origine dans vos données, sous le nom indiqué :</p>
      <ul class="liens">
        ${misesDeCote.map((m) => html`<li>${Object.hasOwn(NOMS, m.cle) ? NOMS[m.cle] : m.cle} : « ${m.copie} »</li>`)}
      </ul>
      <p>Des copies quotidiennes de vos données se trouvent aussi dans l'onglet « Paramètres », sous « Sauvegardes ».</p>
      <div class="dialogue-actions"><button type="button" class="principal" @click=${() => d.fermer()}>Compris</button></div>`,
  });
}
