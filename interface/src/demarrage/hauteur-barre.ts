// Publishes the header bar's height to the style sheet, which keeps headings under the bar.
export function suivreHauteurBarre(barre: HTMLElement | null): void {
  if (!barre) return;
  const publier = () => document.documentElement.style.setProperty('--hauteur-barre', `${barre.offsetHeight}px`);
  new ResizeObserver(publier).observe(barre);
  publier();
}
