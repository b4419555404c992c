// A class grid of many gauges draws only the rows near the window, with spacers for the others:
// hundreds of students times dozens of lines would otherwise put tens of thousands of gauges in
// the page, each level set laying them all out again.

/** Below this many gauges, every row is drawn. */
export const SEUIL_JAUGES = 2000;
/** Rows drawn beyond each edge of the window, so that scrolling and the keyboard find them there. */
export const MARGE_RANGEES = 15;
export const HAUTEUR_RANGEE_DEFAUT = 44;

export interface Fenetre { debut: number; fin: number }

/**
 * The rows to draw: those in view (the body's top `haut` px from the window's top, rows of `hauteur`
 * px, a window `vue` px high) with their margin, and the focused row whatever its place.
 */
export function fenetreVisible(n: number, haut: number, hauteur: number, vue: number, focus = -1): Fenetre {
  const h = hauteur > 0 ? hauteur : HAUTEUR_RANGEE_DEFAUT;
  const premiere = Math.min(n, Math.max(0, Math.floor(-haut / h)));
  const derniere = Math.min(n, Math.max(premiere, Math.ceil((vue - haut) / h)));
  let debut = Math.max(0, premiere - MARGE_RANGEES);
  let fin = Math.min(n, derniere + MARGE_RANGEES);
  if (focus >= 0 && focus < n) {
    debut = Math.min(debut, focus);
    fin = Math.max(fin, focus + 1);
  }
  return { debut, fin };
}

/** Whether the rows drawn still cover what is in view with half their margin. */
export function couvre(dessinee: Fenetre, voulue: Fenetre, n: number): boolean {
  const demi = Math.floor(MARGE_RANGEES / 2);
  return (dessinee.debut <= voulue.debut + demi || dessinee.debut === 0)
    && (dessinee.fin >= voulue.fin - demi || dessinee.fin === n);
}
