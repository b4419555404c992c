import { html, nothing, render, type TemplateResult } from 'lit-html';

// A modal dialog: a backdrop holding a titled box with a close button. It closes on "×", on
// Escape, or on a press and a release both on the backdrop; Tab cycles inside it.

export interface Modale {
  /** Paints the content again from the current state. */
  rafraichir(): void;
  fermer(): void;
  readonly ouverte: boolean;
}

export interface OptionsModale {
  titre: string;
  sousTitre?: () => string;
  contenu: (m: Modale) => TemplateResult;
  classe?: string;
  /** Called once closed, whatever closed it. */
  surFermeture?: () => void;
}

const FOCALISABLES = 'button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';
let numero = 0;

export function ouvrirModale(o: OptionsModale): Modale {
  const hote = document.createElement('div');
  document.body.append(hote);
  const idTitre = `modale-titre-${++numero}`;
  let ouverte = true;
  let pressionSurFond = false;

  const clavier = (e: KeyboardEvent) => {
    if (!ouverte || hote !== document.body.lastElementChild) return;
    if (e.key === 'Escape') {
      e.preventDefault();
      e.stopPropagation();
      m.fermer();
    } else if (e.key === 'Tab') {
      const boite = hote.querySelector<HTMLElement>('[role="dialog"]');
      const liste = boite ? [...boite.querySelectorAll<HTMLElement>(FOCALISABLES)] : [];
      if (!liste.length) return;
      const i = liste.indexOf(document.activeElement as HTMLElement);
      const suivant = e.shiftKey ? (i <= 0 ? liste.length - 1 : i - 1) : i === liste.length - 1 ? 0 : i + 1;
      e.preventDefault();
      liste[suivant]!.focus();
    }
  };

  const m: Modale = {
    get ouverte() {
      return ouverte;
    },
    rafraichir() {
      if (!ouverte) return;
      const sous = o.sousTitre?.();
      render(
        html`<div class="modale-fond"
            @pointerdown=${(e: PointerEvent) => (pressionSurFond = e.target === e.currentTarget)}
            @click=${(e: MouseEvent) => {
              if (pressionSurFond && e.target === e.currentTarget) m.fermer();
              pressionSurFond = false;
            }}>
          <div class="modale ${o.classe ?? ''}" role="dialog" aria-modal="true" aria-labelledby=${idTitre}>
            <div class="modale-tete">
              <div>
                <h2 id=${idTitre}>${o.titre}</h2>
                ${sous ? html`<p class="modale-sous-titre">${sous}</p>` : nothing}
              </div>
              <button type="button" class="modale-fermer" title="Fermer" aria-label="Fermer" @click=${() => m.fermer()}>×</button>
            </div>
            <div class="modale-corps">${o.contenu(m)}</div>
          </div>
        </div>`,
        hote,
      );
    },
    fermer() {
      if (!ouverte) return;
      ouverte = false;
      document.removeEventListener('keydown', clavier, true);
      render(nothing, hote);
      hote.remove();
      o.surFermeture?.();
    },
  };
  document.addEventListener('keydown', clavier, true);
  m.rafraichir();
  focaliserPremier(hote);
  return m;
}

/** The first enabled button of the dialog, else its close button. */
export function focaliserPremier(hote: ParentNode): void {
  const corps = hote.querySelector<HTMLElement>('.modale-corps');
  const cible = corps?.querySelector<HTMLElement>('button:not([disabled])') ?? hote.querySelector<HTMLElement>('.modale-fermer');
  cible?.focus();
}
