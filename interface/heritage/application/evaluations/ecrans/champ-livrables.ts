import { html, type TemplateResult } from 'lit-html';
import { message } from '../../commun/message';
import { ajouterLivrable, retirerLivrable } from '../regroupements';
import type { Assistant } from './assistant';
import { confirmer } from './confirmation';
import { LONGUEUR_MAX } from './longueurs';

// "Livrables attendus": the school's deliverables and the assessment's own, as toggle chips.

function proposes(a: Assistant): string[] {
  const noms = [...a.etat.DATA.livrables.map((l) => l.nom), ...a.F.livrables];
  return [...new Set(noms.filter((n) => typeof n === 'string' && n.trim() !== ''))];
}

async function ajouterAutre(a: Assistant, saisi: string): Promise<void> {
  a.autreLivrable = false;
  const nom = saisi.trim();
  if (!nom) return a.peindre();
  a.modifier((F) => ajouterLivrable(F, nom));
  if (a.etat.DATA.livrables.some((l) => l.nom === nom)) return;
  const oui = await confirmer({
    titre: 'Nouveau livrable',
    question: `Ajouter « ${nom} » à la liste des livrables de Mon établissement, pour les prochaines évaluations ?`,
    non: 'Non, juste cette évaluation',
    oui: "Oui, l'ajouter",
  });
  if (!oui || a.etat.DATA.livrables.some((l) => l.nom === nom)) return;
  a.etat.donnees.modifier((DATA) => DATA.livrables.push({ nom, type: '' }), { repeindre: false });
  message(`« ${nom} » ajouté aux livrables.`);
  a.peindre();
}

export function champLivrables(a: Assistant): TemplateResult {
  const F = a.F;
  const basculer = (nom: string) => a.modifier((F) => {
    if (F.livrables.includes(nom)) retirerLivrable(F, nom);
    else ajouterLivrable(F, nom);
  });
  // Enter and leaving the field both commit: the first one to run wins.
  let fait = false;
  const valider = (champ: HTMLInputElement) => {
    if (fait) return;
    fait = true;
    void ajouterAutre(a, champ.value);
  };
  const autre = a.autreLivrable
    ? html`<input class="autre-livrable" type="text" maxlength=${LONGUEUR_MAX.livrable} placeholder="Nom du livrable" aria-label="Nom du livrable"
        @keydown=${(e: KeyboardEvent) => {
          if (e.key === 'Enter') { e.preventDefault(); valider(e.currentTarget as HTMLInputElement); }
          else if (e.key === 'Escape') { fait = true; a.autreLivrable = false; a.peindre(); }
        }}
        @blur=${(e: FocusEvent) => valider(e.currentTarget as HTMLInputElement)} />`
    : html`<button type="button" class="puce puce-autre" @click=${() => {
        a.autreLivrable = true;
        a.peindre();
        a.racine.querySelector<HTMLInputElement>('.autre-livrable')?.focus();
      }}>Autre livrable…</button>`;
  return html`<fieldset class="champ">
    <legend>Livrables attendus</legend>
    <div class="puces">
      ${proposes(a).map((nom) => html`<button type="button" class="puce" aria-pressed=${F.livrables.includes(nom) ? 'true' : 'false'}
        @click=${() => basculer(nom)}>${nom}</button>`)}
      ${autre}
    </div>
  </fieldset>`;
}
