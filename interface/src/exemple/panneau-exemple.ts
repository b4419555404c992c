// Follows the example's loadings and offers to take it back out.
import { html } from 'lit-html';
import { ouvrirDialogue } from '../commun/dialogue';
import { ligneMessage, type Message } from '../commun/message';
import { messageErreur } from '../hote/erreurs';
import type { Entrees } from '../stockage/entrees';
import type { Issue } from '../stockage/planificateur';
import { calculerRetrait, cleExemple, enregistrerChargement, entreesDomaine, lireExemple, textesBilan } from './retrait';

export interface DependancesExemple {
  lireEntrees(): Entrees;
  ecrireEntree(cle: string, valeur: string): void;
  /** Saves the new map and reloads; on failure nothing has changed. */
  remplacerEntrees(entrees: Entrees): Promise<Issue>;
  /** Called once a loading is recorded. */
  apresChargement?(): void;
}

const boutonsChargement = '#bDemo, #bDemo2';
const ancres = ['bNew', 'bDemo'];

export function brancherSuiviExemple(d: DependancesExemple): void {
  // The record changes only here or across a reload: read once, not at every redraw of the page.
  let present = lireExemple(d.lireEntrees()[cleExemple]) !== null;
  // Before the button's own handling: the state the example is loaded over.
  document.addEventListener(
    'click',
    (e) => {
      if (!(e.target instanceof Element) || !e.target.closest(boutonsChargement)) return;
      const avantClic = d.lireEntrees();
      // The loading runs inside the click; the record is written once it is done.
      setTimeout(() => {
        const apresClic = d.lireEntrees();
        if (JSON.stringify(entreesDomaine(apresClic)) === JSON.stringify(entreesDomaine(avantClic))) return;
        d.ecrireEntree(cleExemple, JSON.stringify(enregistrerChargement(lireExemple(avantClic[cleExemple]), avantClic, apresClic)));
        present = true;
        placerBoutons(d, present);
        d.apresChargement?.();
      }, 0);
    },
    true,
  );
  // The screens redraw their buttons: the removal buttons follow them.
  new MutationObserver(() => placerBoutons(d, present)).observe(document.body, { childList: true, subtree: true });
  placerBoutons(d, present);
}

function placerBoutons(d: DependancesExemple, present: boolean): void {
  for (const b of document.querySelectorAll('.retrait-exemple')) {
    const ancre = b.previousElementSibling;
    if (!present || !ancre || !ancres.includes(ancre.id)) b.remove();
  }
  if (!present) return;
  for (const id of ancres) {
    const ancre = document.getElementById(id);
    if (!ancre || ancre.nextElementSibling?.classList.contains('retrait-exemple')) continue;
    const bouton = document.createElement('button');
    bouton.type = 'button';
    bouton.className = 'retrait-exemple';
    bouton.textContent = "Retirer l'exemple";
    bouton.addEventListener('click', () => ouvrirRetrait(d));
    ancre.after(bouton);
  }
}

export function ouvrirRetrait(d: DependancesExemple): void {
  const ex = lireExemple(d.lireEntrees()[cleExemple]);
  if (!ex) return;
  const { bilan } = calculerRetrait(d.lireEntrees(), ex);
  let enCours = false;
  let erreur: Message | undefined;
  const retirer = async (rafraichir: () => void) => {
    if (enCours) return;
    enCours = true;
    erreur = undefined;
    rafraichir();
    // From the map as it is now: anything written since the dialog opened is kept.
    const actuelles = d.lireEntrees();
    const lu = lireExemple(actuelles[cleExemple]);
    const issue = lu ? await d.remplacerEntrees(calculerRetrait(actuelles, lu).entrees) : { ok: true as const };
    if (issue.ok) return;
    erreur = { texte: messageErreur(issue.erreur), erreur: true };
    enCours = false;
    rafraichir();
  };
  ouvrirDialogue({
    titre: "Retirer l'exemple",
    classe: 'dialogue-retrait-exemple',
    contenu: (dialogue) => html`
      ${textesBilan(bilan).map((t) => html`<p>${t}</p>`)}
      ${ligneMessage(erreur, 'alert')}
      <div class="dialogue-actions">
        <button type="button" @click=${() => dialogue.fermer()}>Annuler</button>
        <button type="button" class="principal" ?disabled=${enCours} @click=${() => retirer(() => dialogue.rafraichir())}>Retirer l'exemple</button>
      </div>`,
  });
}
