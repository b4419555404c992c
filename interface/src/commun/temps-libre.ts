// Work the teacher would feel if it ran now (a parse of megabytes): it waits for a drawn frame, then
// for a moment without a key, click or wheel, each of which puts it back, then for the engine's idle
// callback where there is one.
import { apresImage } from './apres-image';

export const calmeMs = 300;
const gestes = ['keydown', 'pointerdown', 'wheel'] as const;

export function enTempsLibre(suite: () => void): void {
  let minuterie: ReturnType<typeof setTimeout> | undefined;
  const lancer = () => {
    for (const g of gestes) removeEventListener(g, armer, true);
    if (typeof requestIdleCallback === 'function') requestIdleCallback(() => suite(), { timeout: 1000 });
    else suite();
  };
  const armer = () => {
    clearTimeout(minuterie);
    minuterie = setTimeout(lancer, calmeMs);
  };
  for (const g of gestes) addEventListener(g, armer, { capture: true, passive: true });
  apresImage(armer);
}
