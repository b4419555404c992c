// The modal dialog of the shell and of the assessment screens: a backdrop holding a titled box
// with a close button. It closes on "×", on Escape, or on a click that began and ended on the
// backdrop, and gives the focus back. Pure DOM and lit-html: both bundles import it.
import { html, nothing, render, type TemplateResult } from 'lit-html';

export interface Dialogue {
  readonly boite: HTMLElement;
  /** Renders the content again from the current state. */
  rafraichir(): void;
  fermer(): void;
  readonly ouvert: boolean;
}

export interface OptionsDialogue {
  titre: string;
  /** A line under the title, read again at each repaint. */
  sousTitre?: () => string;
  contenu: (dialogue: Dialogue) => TemplateResult;
  classe?: string;
  /** What takes the focus in the content at opening; else its first focusable element. */
  focus?: string;
  /** Called once closed, whatever closed it. */
  surFermeture?: () => void;
}

let numero = 0;

const selecteurFocalisable =
  'button:not([disabled]), [href], input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

/** The open modal dialog on top, if any. */
export function dialogueOuvert(): HTMLElement | null {
  const tous = document.querySelectorAll<HTMLElement>('[role="dialog"][aria-modal="true"]');
  return tous[tous.length - 1] ?? null;
}

export function ouvrirDialogue(options: OptionsDialogue): Dialogue {
  const precedent = document.activeElement instanceof HTMLElement ? document.activeElement : null;
  const idTitre = `dialogue-titre-${++numero}`;
  const fond = document.createElement('div');
  fond.className = 'fond-modal';
  let ouvert = true;
  let debutSurFond = false;

  const surTouche = (e: KeyboardEvent) => {
    if (dialogueOuvert() !== dialogue.boite) return; // only the dialog on top answers
    if (e.key === 'Escape') {
      // Taken before the page's own Escape handlers: it closes this dialog and nothing else.
      e.preventDefault();
      e.stopPropagation();
      dialogue.fermer();
    } else if (e.key === 'Tab') {
      garderFocus(e, dialogue.boite);
    }
  };

  const dialogue: Dialogue = {
    get boite() {
      return fond.firstElementChild as HTMLElement;
    },
    get ouvert() {
      return ouvert;
    },
    rafraichir() {
      if (!ouvert) return;
      const sousTitre = options.sousTitre?.();
      render(
        html`<div class="dialogue ${options.classe ?? ''}" role="dialog" aria-modal="true" aria-labelledby=${idTitre}>
          <div class="dialogue-entete">
            <div>
              <h2 id=${idTitre}>${options.titre}</h2>
              ${sousTitre ? html`<p class="dialogue-sous-titre">${sousTitre}</p>` : nothing}
            </div>
            <button type="button" class="dialogue-fermer" title="Fermer" aria-label="Fermer" @click=${() => dialogue.fermer()}>×</button>
          </div>
          <div class="dialogue-corps">${options.contenu(dialogue)}</div>
        </div>`,
        fond,
      );
    },
    fermer() {
      if (!ouvert) return;
      ouvert = false;
      document.removeEventListener('keydown', surTouche, true);
      fond.remove();
      options.surFermeture?.();
      // Unless the closing moved the focus on purpose.
      const perdu = !document.activeElement || document.activeElement === document.body;
      if (perdu && precedent?.isConnected) precedent.focus();
    },
  };

  fond.addEventListener('mousedown', (e) => (debutSurFond = e.target === fond));
  fond.addEventListener('click', (e) => {
    if (debutSurFond && e.target === fond) dialogue.fermer();
    debutSurFond = false;
  });
  document.addEventListener('keydown', surTouche, true);
  document.body.append(fond);
  dialogue.rafraichir();
  const premier = dialogue.boite.querySelector('.dialogue-corps')?.querySelector<HTMLElement>(options.focus ?? selecteurFocalisable);
  (premier ?? dialogue.boite.querySelector<HTMLElement>('.dialogue-fermer'))?.focus();
  return dialogue;
}

// Tab and Shift+Tab cycle inside the box.
function garderFocus(e: KeyboardEvent, boite: HTMLElement): void {
  const elements = [...boite.querySelectorAll<HTMLElement>(selecteurFocalisable)].filter((el) => !el.closest('[hidden]'));
  const premier = elements[0];
  const dernier = elements[elements.length - 1];
  if (!premier || !dernier) return;
  const actif = document.activeElement;
  if (e.shiftKey && (actif === premier || !boite.contains(actif))) {
    e.preventDefault();
    dernier.focus();
  } else if (!e.shiftKey && (actif === dernier || !boite.contains(actif))) {
    e.preventDefault();
    premier.focus();
  }
}
