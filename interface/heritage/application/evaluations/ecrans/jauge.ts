import { html, nothing, type TemplateResult } from 'lit-html';
import { nivColor, pctBounds, pctClavier, pctLvl, pctSnap, pctTxt } from '../pourcentage';

// The gauge: one result, a position from 0 to 100 without visible notches. A drag shows the
// position freely and commits it snapped on release; the keyboard commits at each key.

export interface OptionsJauge {
  valeur: number | null;
  niveaux: readonly string[];
  grande: boolean;
  /** The accessible name, e.g. "C4.1 — Léa Martin". */
  nom: string;
  commettre: (valeur: number | null) => void;
}

const INFOBULLE = 'Glisser ou cliquer · flèches pour ajuster · Suppr ou double-clic pour effacer';
// A 0 still shows a short stub of the first level's colour, so that 0 differs from nothing.
const BOUT_PX = 7;

function remplissage(valeur: number | null, N: number): string {
  if (valeur === null) return 'width: 0';
  const couleur = nivColor(pctLvl(valeur, N), N);
  return `width: max(${valeur}%, ${BOUT_PX}px); background: ${couleur}`;
}

/** Shows a position without committing it (while dragging, or back to the stored value). */
function montrer(jauge: HTMLElement, valeur: number | null, niveaux: readonly string[]): void {
  const barre = jauge.querySelector<HTMLElement>('.jauge-remplissage');
  if (barre) barre.setAttribute('style', remplissage(valeur, niveaux.length));
  const texte = jauge.querySelector('.jauge-niveau');
  if (texte) texte.textContent = pctTxt(valeur, niveaux) || '—';
}

function positionSous(e: PointerEvent, piste: HTMLElement): number {
  const r = piste.getBoundingClientRect();
  if (r.width <= 0) return 0;
  return Math.round(Math.min(100, Math.max(0, ((e.clientX - r.left) / r.width) * 100)));
}

export function jauge(o: OptionsJauge): TemplateResult {
  const N = o.niveaux.length;
  const t = pctBounds(N);
  let glisse = false;
  const piste = (e: Event) => (e.currentTarget as HTMLElement).querySelector<HTMLElement>('.jauge-piste')!;
  const commettre = (cible: HTMLElement, v: number | null) => {
    montrer(cible, v, o.niveaux);
    o.commettre(v);
  };
  const handlers = {
    pointerdown: (e: PointerEvent) => {
      if (e.button !== 0) return;
      const cible = e.currentTarget as HTMLElement;
      glisse = true;
      cible.setPointerCapture?.(e.pointerId);
      cible.focus();
      montrer(cible, positionSous(e, piste(e)), o.niveaux);
      e.preventDefault();
    },
    pointermove: (e: PointerEvent) => {
      if (glisse) montrer(e.currentTarget as HTMLElement, positionSous(e, piste(e)), o.niveaux);
    },
    pointerup: (e: PointerEvent) => {
      if (!glisse) return;
      glisse = false;
      commettre(e.currentTarget as HTMLElement, pctSnap(positionSous(e, piste(e)), N));
    },
    pointercancel: (e: PointerEvent) => {
      glisse = false;
      montrer(e.currentTarget as HTMLElement, o.valeur, o.niveaux);
    },
    dblclick: (e: MouseEvent) => commettre(e.currentTarget as HTMLElement, null),
    keydown: (e: KeyboardEvent) => {
      const v = pctClavier(o.valeur, e.key, e.shiftKey, N);
      if (v === undefined) return;
      e.preventDefault();
      if (v !== o.valeur) commettre(e.currentTarget as HTMLElement, v);
    },
  };
  const libelle = pctTxt(o.valeur, o.niveaux);
  return html`<div
    class="jauge ${o.grande ? 'jauge-grande' : 'jauge-compacte'}"
    role="slider"
    tabindex="0"
    aria-label=${o.nom}
    aria-valuemin="0"
    aria-valuemax="100"
    aria-valuenow=${o.valeur ?? nothing}
    aria-valuetext=${o.valeur === null ? 'non renseigné' : libelle}
    title=${INFOBULLE}
    @pointerdown=${handlers.pointerdown}
    @pointermove=${handlers.pointermove}
    @pointerup=${handlers.pointerup}
    @pointercancel=${handlers.pointercancel}
    @dblclick=${handlers.dblclick}
    @keydown=${handlers.keydown}
  >
    <div class="jauge-piste">
      <div class="jauge-remplissage" style=${remplissage(o.valeur, N)}></div>
      ${t.slice(1, -1).map((x) => html`<span class="jauge-marque" style=${`left: ${x}%`}></span>`)}
    </div>
    ${o.grande
      ? html`<div class="jauge-libelles">
          ${o.niveaux.map((n, i) => html`<span style=${`left: ${(t[i]! + t[i + 1]!) / 2}%`}>${n}</span>`)}
        </div>`
      : nothing}
    <div class="jauge-niveau" .textContent=${libelle || '—'}></div>
  </div>`;
}
