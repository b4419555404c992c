import { html, type TemplateResult } from 'lit-html';
import { ref } from 'lit-html/directives/ref.js';

// The class grid is wider than the window, but it must not be a native scroll area: the engine
// repaints the whole visible part of such an area at every change inside it, so each level set
// would cost a paint of the grid. The grid clips its overflow instead (focus moves and code still
// scroll it), and a separate bar, kept at the bottom of the window, scrolls it, as does the wheel.

const PIXELS_PAR_LIGNE = 16;

/** The horizontal offset a wheel event asks for, in pixels: its own, or its vertical one with Shift. */
export function decalageRoue(e: Pick<WheelEvent, 'deltaX' | 'deltaY' | 'deltaMode' | 'shiftKey'>, largeur: number): number {
  const d = e.deltaX || (e.shiftKey ? e.deltaY : 0);
  return e.deltaMode === 1 ? d * PIXELS_PAR_LIGNE : e.deltaMode === 2 ? d * largeur : d;
}

/** One scrolled area and its bar; its handlers stay the same functions from one paint to the next. */
export class DefilementHorizontal {
  private zone?: HTMLElement;
  private barre?: HTMLElement;
  private observateur?: ResizeObserver;

  /** The area, then its bar; `classe` is the area's class. */
  gabarit(classe: string, contenu: TemplateResult): TemplateResult {
    return html`<div class=${classe} ${ref(this.lierZone)} @wheel=${this.roue} @scroll=${this.zoneDefilee}>${contenu}</div>
      <div class="barre-defilement" hidden aria-hidden="true" ${ref(this.lierBarre)} @scroll=${this.barreDefilee}><div></div></div>`;
  }

  // The bar's width follows the content's, read when the engine has laid it out anyway.
  private readonly mesurer = () => {
    const { zone, barre } = this;
    if (!zone || !barre) return;
    const largeur = zone.scrollWidth;
    (barre.firstElementChild as HTMLElement).style.width = `${largeur}px`;
    barre.hidden = largeur <= zone.clientWidth + 1;
    if (barre.scrollLeft !== zone.scrollLeft) barre.scrollLeft = zone.scrollLeft;
  };

  private readonly lierZone = (el?: Element) => {
    if (el === this.zone) return;
    this.observateur?.disconnect();
    this.zone = el as HTMLElement | undefined;
    // A document without the observer (tests) measures once, when the bar is bound.
    if (!this.zone || typeof ResizeObserver !== 'function') return;
    this.observateur = new ResizeObserver(this.mesurer);
    this.observateur.observe(this.zone);
    if (this.zone.firstElementChild) this.observateur.observe(this.zone.firstElementChild);
  };

  private readonly lierBarre = (el?: Element) => {
    this.barre = el as HTMLElement | undefined;
    if (typeof ResizeObserver !== 'function') this.mesurer();
  };

  private readonly zoneDefilee = () => {
    if (this.barre && this.zone && this.barre.scrollLeft !== this.zone.scrollLeft) this.barre.scrollLeft = this.zone.scrollLeft;
  };

  private readonly barreDefilee = () => {
    if (this.barre && this.zone && this.zone.scrollLeft !== this.barre.scrollLeft) this.zone.scrollLeft = this.barre.scrollLeft;
  };

  private readonly roue = {
    passive: false,
    handleEvent: (e: WheelEvent) => {
      const zone = this.zone;
      if (!zone) return;
      const dx = decalageRoue(e, zone.clientWidth);
      const max = zone.scrollWidth - zone.clientWidth;
      // At an edge, the wheel goes on to the page.
      if (!dx || max <= 0 || (dx < 0 && zone.scrollLeft <= 0) || (dx > 0 && zone.scrollLeft >= max)) return;
      e.preventDefault();
      zone.scrollLeft = Math.min(max, Math.max(0, zone.scrollLeft + dx));
    },
  };
}
