// The geometry of the magnetic drag: a chip comes to the nearest line within reach.

export interface Rect { left: number; top: number; right: number; bottom: number }

export const SEUIL_DEPART_PX = 5;
export const PORTEE_PX = 38;
const DECALAGE = { x: 14, y: 10 };
const ANCRE = { x: 26, y: 18 };

/** Distance from a point to a rectangle, 0 inside it. */
export function distanceRect(x: number, y: number, r: Rect): number {
  const dx = Math.max(r.left - x, 0, x - r.right);
  const dy = Math.max(r.top - y, 0, y - r.bottom);
  return Math.hypot(dx, dy);
}

/** The nearest zone within reach, or null. */
export function cibleProche<Z extends { rect: Rect }>(x: number, y: number, zones: readonly Z[]): { zone: Z; d: number } | null {
  let meilleure: { zone: Z; d: number } | null = null;
  for (const zone of zones) {
    const d = distanceRect(x, y, zone.rect);
    if (d <= PORTEE_PX && (!meilleure || d < meilleure.d)) meilleure = { zone, d };
  }
  return meilleure;
}

export function departDeGlisse(x0: number, y0: number, x: number, y: number): boolean {
  return Math.hypot(x - x0, y - y0) >= SEUIL_DEPART_PX;
}

/** Where the dragged label stands: beside the pointer, pulled toward a target the nearer it is. */
export function positionEtiquette(x: number, y: number, cible: { rect: Rect; d: number } | null): { x: number; y: number } {
  const libre = { x: x + DECALAGE.x, y: y + DECALAGE.y };
  if (!cible) return libre;
  const k = 0.9 * Math.pow(1 - cible.d / PORTEE_PX, 1.5);
  const ax = cible.rect.left + ANCRE.x;
  const ay = cible.rect.top + ANCRE.y;
  return { x: libre.x + (ax - libre.x) * k, y: libre.y + (ay - libre.y) * k };
}

const BORD_DEFILEMENT_PX = 48;
const PAS_DEFILEMENT_PX = 24;

/** How far the page scrolls for a pointer near the top or bottom of the visible band while dragging. */
export function defilement(y: number, haut: number, bas: number): number {
  if (y < haut + BORD_DEFILEMENT_PX) return -PAS_DEFILEMENT_PX;
  if (y > bas - BORD_DEFILEMENT_PX) return PAS_DEFILEMENT_PX;
  return 0;
}
