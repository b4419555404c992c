import { hslVersHex } from '../referentiel/couleurs';

// The percent model: a gauge position from 0 to 100 gives a level by band boundaries.

/** N+1 positions from 0 to 100; level i covers [t[i], t[i+1]), the last level includes 100. */
export function pctBounds(N: number): number[] {
  if (N <= 1) return [0, 100];
  if (N === 2) return [0, 50, 100];
  // The two end levels take 60/N each; the middle ones share the rest.
  const e = 60 / N;
  const m = (100 - 2 * e) / (N - 2);
  const t = [0];
  for (let i = 1; i <= N - 1; i++) t.push(e + (i - 1) * m);
  t.push(100);
  return t;
}

// A position on a computed boundary belongs to the upper level despite rounding errors.
const TOLERANCE = 1e-9;

export function pctLvl(p: number, N: number): number {
  const t = pctBounds(N);
  for (let i = N - 1; i >= 1; i--) if (p >= t[i]! - TOLERANCE) return i;
  return 0;
}

const arrondi = (x: number) => Math.floor(x + 0.5);

/** A released position: 0 in the first level, 100 in the last, whole numbers in between. */
export function pctSnap(p: number, N: number): number {
  if (N <= 1) return 100;
  const t = pctBounds(N);
  if (p < t[1]!) return 0;
  if (p >= t[N - 1]!) return 100;
  return arrondi(p);
}

/** The stored level as a number, or null when nothing is entered (or the value is unreadable). */
export function niveauStocke(v: unknown): number | null {
  if (v === undefined || v === null || v === '') return null;
  const n = Number(v);
  return Number.isFinite(n) ? n : null;
}

export interface SaisieLigne {
  n?: Record<string, unknown>;
  p?: Record<string, unknown>;
}

/** The position shown for a stored result: the stored position when it agrees with the level. */
export function pctOf(r: SaisieLigne | undefined, cle: string, N: number): number | null {
  const v = niveauStocke(r?.n && Object.prototype.hasOwnProperty.call(r.n, cle) ? r.n[cle] : undefined);
  if (v === null) return null;
  const brut = r?.p && Object.prototype.hasOwnProperty.call(r.p, cle) ? r.p[cle] : undefined;
  const p = typeof brut === 'number' || (typeof brut === 'string' && brut !== '') ? Number(brut) : NaN;
  if (Number.isFinite(p) && p >= 0 && p <= 100 && pctLvl(p, N) === v) return p;
  return pctMilieu(Math.floor(v), N);
}

/** The position that stands for a whole level: 0 for the first, 100 for the last, the middle of its band otherwise. */
export function pctMilieu(niveau: number, N: number): number {
  if (niveau <= 0) return 0;
  if (niveau >= N - 1) return 100;
  const t = pctBounds(N);
  return arrondi((t[niveau]! + t[niveau + 1]!) / 2);
}

export function pctTxt(p: number | null, niveaux: readonly string[]): string {
  if (p === null) return '';
  return niveaux[pctLvl(p, niveaux.length)] ?? '';
}

function teinte(i: number, n: number): number {
  return n <= 1 ? 145 : Math.round(8 + (137 * i) / (n - 1));
}

/** Red for the lowest level, green for the highest, evenly between. */
export function nivColor(i: number, n: number): string {
  return `hsl(${teinte(i, n)}, 58%, 56%)`;
}

/** The same colour as #RRGGBB, for documents and images. */
export function nivColorHex(i: number, n: number): string {
  return hslVersHex(teinte(i, n), 0.58, 0.56);
}


/**
 * The value a key gives the gauge: a position, null for "nothing entered", or undefined when the
 * key is not the gauge's.
 */
export function pctClavier(v: number | null, touche: string, majuscule: boolean, N: number): number | null | undefined {
  const pas = majuscule ? 10 : 1;
  const t = pctBounds(N);
  switch (touche) {
    case 'ArrowRight':
    case 'ArrowUp':
      if (v === null) return pctSnap(0, N);
      return pctSnap(v === 0 ? t[1]! : Math.min(100, v + pas), N);
    case 'ArrowLeft':
    case 'ArrowDown':
      if (v === null) return pctSnap(0, N);
      return pctSnap(v === 100 ? t[Math.max(N - 1, 0)]! - pas : Math.max(0, v - pas), N);
    case 'Home':
      return 0;
    case 'End':
      return 100;
    case 'Delete':
    case 'Backspace':
      return null;
    default: {
      // A digit names a level, from 1 for the first.
      const d = /^[1-9]$/.test(touche) ? Number(touche) : 0;
      return d && d <= N ? (N <= 1 ? pctSnap(0, N) : pctMilieu(d - 1, N)) : undefined;
    }
  }
}
