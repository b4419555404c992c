import { describe, expect, it } from 'vitest';
import { cibleProche, departDeGlisse, distanceRect, positionEtiquette } from './aimant';

const ligne = (top: number) => ({ rect: { left: 0, right: 200, top, bottom: top + 40 } });

describe('magnetic drag', () => {
  it('starts after 5 pixels, and takes the nearer line within 38 pixels', () => {
    expect([departDeGlisse(0, 0, 4, 0), departDeGlisse(0, 0, 3, 4)]).toEqual([false, true]);
    expect([distanceRect(100, 20, ligne(0).rect), distanceRect(230, 80, ligne(0).rect)]).toEqual([0, 50]);
    const zones = [ligne(0), ligne(100)];
    expect(cibleProche(50, 65, zones)?.zone).toBe(zones[0]);
    expect(cibleProche(50, 75, zones)?.zone).toBe(zones[1]);
    expect(cibleProche(50, 90, [ligne(0), ligne(140)])).toBeNull();
  });

  it('pulls the label toward the target, fully at 0.9 inside it', () => {
    expect(positionEtiquette(100, 100, null)).toEqual({ x: 114, y: 110 });
    const p = positionEtiquette(100, 20, { rect: ligne(0).rect, d: 0 });
    expect([p.x, p.y].map((v) => Math.round(v * 10) / 10)).toEqual([34.8, 19.2]);
    expect(positionEtiquette(100, 100, { rect: ligne(0).rect, d: 38 })).toEqual({ x: 114, y: 110 });
  });
});
