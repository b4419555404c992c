// The gauge images of the word-processing documents, drawn by a small rasteriser rather than a
// canvas: the same bytes in every engine, synchronously, and pixels that tests can check.
import { nivColorHex, pctBounds, pctLvl } from '../evaluations/pourcentage';
import { encoderPng } from './png';

/** Drawing size of an image for a gauge W twips wide; the bitmap is three times as large. */
export function tailleJauge(W: number): { w: number; h: number } {
  const w = Math.floor(W / 8 + 0.5);
  return { w, h: Math.max(10, Math.floor((w * 280) / W + 0.5)) };
}

export const ECHELLE_BITMAP = 3;
// Samples per bitmap pixel side; 4×4 gives smooth edges at this size.
const SOUS_ECHANTILLONS = 4;

type Rgb = [number, number, number];
const rgb = (hex: string): Rgb => [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)) as Rgb;

const BLANC: Rgb = [255, 255, 255];
const GRIS_SEPARATEUR = rgb('#C6CCD5');
const CONTOUR = rgb('#8A93A0');

/** Signed distance to a rounded rectangle: negative inside. */
function distanceRect(x: number, y: number, gauche: number, haut: number, largeur: number, hauteur: number, r: number): number {
  const cx = gauche + largeur / 2;
  const cy = haut + hauteur / 2;
  const qx = Math.abs(x - cx) - (largeur / 2 - r);
  const qy = Math.abs(y - cy) - (hauteur / 2 - r);
  const ex = Math.max(qx, 0);
  const ey = Math.max(qy, 0);
  return Math.sqrt(ex * ex + ey * ey) + Math.min(Math.max(qx, qy), 0) - r;
}

/** A layer: its colour, its opacity, and whether a point of the drawing (in image units) is in it. */
interface Calque { couleur: Rgb; opacite: number; contient(x: number, y: number): boolean }

/** The layers of a gauge at position p (null: nothing entered) on a scale of N levels, in drawing order. */
export function calquesJauge(p: number | null, w: number, h: number, N: number): Calque[] {
  const g = 0.75;
  const lw = w - 1.5;
  const lh = h - 1.5;
  const r = h / 2 - 0.75;
  const piste = (x: number, y: number) => distanceRect(x, y, g, g, lw, lh, r) <= 0;
  const calques: Calque[] = [{ couleur: BLANC, opacite: 1, contient: piste }];
  if (p !== null) {
    const largeur = p === 0 ? Math.max(h, 7) : Math.max(h, (lw * p) / 100);
    calques.push({
      couleur: rgb(nivColorHex(pctLvl(p, N), N)),
      opacite: 1,
      contient: (x, y) => piste(x, y) && distanceRect(x, y, g, g, largeur, lh, r) <= 0,
    });
  }
  const t = pctBounds(N);
  for (let i = 1; i < N; i++) {
    const b = t[i]!;
    const x0 = g + (lw * b) / 100;
    const passe = p !== null && p > b;
    calques.push({
      couleur: passe ? BLANC : GRIS_SEPARATEUR,
      opacite: passe ? 0.85 : 1,
      contient: (x, y) => Math.abs(x - x0) <= 0.4 && y >= 2.5 && y <= h - 2.5,
    });
  }
  calques.push({ couleur: CONTOUR, opacite: 1, contient: (x, y) => Math.abs(distanceRect(x, y, g, g, lw, lh, r)) <= 0.6 });
  return calques;
}

/** The bitmap (RGBA, transparent outside the gauge) of a gauge W twips wide. */
export function pixelsJauge(p: number | null, W: number, N: number): { largeur: number; hauteur: number; rgba: Uint8Array } {
  const { w, h } = tailleJauge(W);
  const largeur = w * ECHELLE_BITMAP;
  const hauteur = h * ECHELLE_BITMAP;
  const calques = calquesJauge(p, w, h, N);
  const rgba = new Uint8Array(largeur * hauteur * 4);
  const S = SOUS_ECHANTILLONS;
  const pas = 1 / (S * ECHELLE_BITMAP);
  const couvertures = new Float64Array(calques.length);
  // Membership of each layer at every pixel corner, computed once: corners are shared by four pixels.
  const cotes = (largeur + 1) * (hauteur + 1);
  const coins = calques.map((c) => {
    const m = new Uint8Array(cotes);
    for (let y = 0; y <= hauteur; y++) {
      for (let x = 0; x <= largeur; x++) m[y * (largeur + 1) + x] = +c.contient(x / ECHELLE_BITMAP, y / ECHELLE_BITMAP);
    }
    return m;
  });
  for (let py = 0; py < hauteur; py++) {
    for (let px = 0; px < largeur; px++) {
      // Every shape is wider than a pixel: when the four corners agree, so does the whole pixel.
      const i = py * (largeur + 1) + px;
      for (let c = 0; c < calques.length; c++) {
        const m = coins[c]!;
        const n4 = m[i]! + m[i + 1]! + m[i + largeur + 1]! + m[i + largeur + 2]!;
        if (n4 === 0 || n4 === 4) {
          couvertures[c] = n4 / 4;
          continue;
        }
        const k = calques[c]!.contient;
        const x0 = px / ECHELLE_BITMAP;
        const y0 = py / ECHELLE_BITMAP;
        let n = 0;
        for (let sy = 0; sy < S; sy++) {
          const y = y0 + (sy + 0.5) * pas;
          for (let sx = 0; sx < S; sx++) if (k(x0 + (sx + 0.5) * pas, y)) n++;
        }
        couvertures[c] = n / (S * S);
      }
      // Straight "source over" of each layer, weighted by its coverage.
      let a = 0;
      let rr = 0;
      let vv = 0;
      let bb = 0;
      for (let c = 0; c < calques.length; c++) {
        const sa = couvertures[c]! * calques[c]!.opacite;
        if (sa <= 0) continue;
        const [cr, cv, cb] = calques[c]!.couleur;
        const na = sa + a * (1 - sa);
        rr = (cr * sa + rr * a * (1 - sa)) / na;
        vv = (cv * sa + vv * a * (1 - sa)) / na;
        bb = (cb * sa + bb * a * (1 - sa)) / na;
        a = na;
      }
      const o = (py * largeur + px) * 4;
      rgba[o] = Math.round(rr);
      rgba[o + 1] = Math.round(vv);
      rgba[o + 2] = Math.round(bb);
      rgba[o + 3] = Math.round(a * 255);
    }
  }
  return { largeur, hauteur, rgba };
}

export function gaugePng(p: number | null, W: number, N: number): Uint8Array {
  const { largeur, hauteur, rgba } = pixelsJauge(p, W, N);
  return encoderPng(rgba, largeur, hauteur);
}
