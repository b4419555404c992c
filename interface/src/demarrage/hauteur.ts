// Publishes an element's height to the style sheet: the header bar's keeps headings under it, the
// footer's keeps the page and the guided tour above it.
export function suivreHauteur(element: HTMLElement | null, variable: '--hauteur-barre' | '--hauteur-pied'): void {
  if (!element) return;
  const publier = () => document.documentElement.style.setProperty(variable, `${element.offsetHeight}px`);
  new ResizeObserver(publier).observe(element);
  publier();
}
