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

const INFOBULLE = 'Glisser ou cliquer · chiffre du niveau ou flèches pour ajuster · Suppr ou double-clic pour effacer';
// A 0 still shows a short stub of the first level's colour, so that 0 differs from nothing.
const BOUT_PX = 7;

// The handlers are the same functions at every repaint (a class grid holds hundreds of gauges, and
// new listeners at each commit would cost more than the commit); each reads its gauge's options.
type ElementJauge = HTMLElement & { options?: OptionsJauge; glisse?: boolean };

function remplissage(valeur: number | null, N: number): string {
  if (valeur === null) return 'width: 0';
  return `width: max(${valeur}%, ${BOUT_PX}px); background: ${nivColor(pctLvl(valeur, N), N)}`;
}

/** The marks at the inner band boundaries, drawn by the track's background. */
const marquesParN = new Map<number, string>();
function marques(N: number): string {
  let style = marquesParN.get(N);
  if (style === undefined) {
    const traits = pctBounds(N).slice(1, -1).map((x) => `linear-gradient(to right, transparent calc(${x}% - 0.5px), #0003 calc(${x}% - 0.5px), #0003 calc(${x}% + 0.5px), transparent calc(${x}% + 0.5px))`);
    style = traits.length ? `background-image: ${traits.join(', ')}` : '';
    marquesParN.set(N, style);
  }
  return style;
}

/** Shows a position without committing it (while dragging, or back to the stored value). */
function montrer(jauge: ElementJauge, valeur: number | null): void {
  const niveaux = jauge.options?.niveaux ?? [];
  jauge.querySelector('.jauge-remplissage')?.setAttribute('style', remplissage(valeur, niveaux.length));
  const texte = jauge.querySelector('.jauge-niveau');
  if (texte) texte.textContent = pctTxt(valeur, niveaux) || '—';
}

function commettre(jauge: ElementJauge, v: number | null): void {
  montrer(jauge, v);
  jauge.options?.commettre(v);
}

function positionSous(e: PointerEvent, jauge: ElementJauge): number {
  const r = jauge.querySelector('.jauge-piste')!.getBoundingClientRect();
  if (r.width <= 0) return 0;
  return Math.round(Math.min(100, Math.max(0, ((e.clientX - r.left) / r.width) * 100)));
}

const N = (j: ElementJauge) => j.options?.niveaux.length ?? 0;

function surAppui(e: PointerEvent): void {
  if (e.button !== 0) return;
  const j = e.currentTarget as ElementJauge;
  j.glisse = true;
  j.setPointerCapture?.(e.pointerId);
  j.focus();
  montrer(j, positionSous(e, j));
  e.preventDefault();
}

function surMouvement(e: PointerEvent): void {
  const j = e.currentTarget as ElementJauge;
  if (j.glisse) montrer(j, positionSous(e, j));
}

function surRelache(e: PointerEvent): void {
  const j = e.currentTarget as ElementJauge;
  if (!j.glisse) return;
  j.glisse = false;
  commettre(j, pctSnap(positionSous(e, j), N(j)));
}

function surAnnulation(e: PointerEvent): void {
  const j = e.currentTarget as ElementJauge;
  j.glisse = false;
  montrer(j, j.options?.valeur ?? null);
}

function surDoubleClic(e: MouseEvent): void {
  commettre(e.currentTarget as ElementJauge, null);
}

function surTouche(e: KeyboardEvent): void {
  if (e.ctrlKey || e.altKey || e.metaKey) return;
  const j = e.currentTarget as ElementJauge;
  const valeur = j.options?.valeur ?? null;
  const v = pctClavier(valeur, e.key, e.shiftKey, N(j));
  if (v === undefined) return;
  e.preventDefault();
  if (v !== valeur) commettre(j, v);
}

export function jauge(o: OptionsJauge): TemplateResult {
  const n = o.niveaux.length;
  const t = pctBounds(n);
  const libelle = pctTxt(o.valeur, o.niveaux);
  return html`<div
    class="jauge ${o.grande ? 'jauge-grande' : 'jauge-compacte'}"
    role="slider"
    tabindex="0"
    .options=${o}
    aria-label=${o.nom}
    aria-valuemin="0"
    aria-valuemax="100"
    aria-valuenow=${o.valeur ?? nothing}
    aria-valuetext=${o.valeur === null ? 'non renseigné' : libelle}
    title=${INFOBULLE}
    @pointerdown=${surAppui}
    @pointermove=${surMouvement}
    @pointerup=${surRelache}
    @pointercancel=${surAnnulation}
    @dblclick=${surDoubleClic}
    @keydown=${surTouche}
  >
    <div class="jauge-piste" style=${marques(n)}>
      <div class="jauge-remplissage" style=${remplissage(o.valeur, n)}></div>
    </div>
    ${o.grande
      ? html`<div class="jauge-libelles">
          ${o.niveaux.map((niv, i) => html`<span style=${`left: ${(t[i]! + t[i + 1]!) / 2}%`}>${niv}</span>`)}
        </div>`
      : nothing}
    <div class="jauge-niveau" .textContent=${libelle || '—'}></div>
  </div>`;
}
