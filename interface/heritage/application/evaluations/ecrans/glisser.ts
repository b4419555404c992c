import { cibleProche, defilement, departDeGlisse, positionEtiquette, type Rect } from '../aimant';

// One magnetic drag of a chip of step 3, from the press to the release.

export interface Lacher {
  genre: 'competence' | 'livrable';
  valeur: string;
  /** The line key the chip comes from, or null for the palette. */
  source: string | null;
  /** The line key it was released on, or null away from every line. */
  cible: string | null;
}

interface Zone { cle: string; el: HTMLElement; rect: Rect }

function indice(genre: Lacher['genre'], surCible: boolean, detachable: boolean): string {
  if (surCible) return genre === 'competence' ? 'réunir ici' : 'associer ici';
  if (!detachable) return '';
  return genre === 'competence' ? 'détacher du groupe' : 'retirer de la ligne';
}

/** To be called on pointerdown over the panel; finds the chip itself. */
export function magnetDrag(e: PointerEvent, lacher: (l: Lacher) => void): void {
  if (e.button !== 0) return;
  const puce = (e.target as Element).closest<HTMLElement>('[data-glisse]');
  if (!puce) return;
  const genre = puce.dataset.glisse as Lacher['genre'];
  const valeur = puce.dataset.valeur ?? '';
  const source = puce.dataset.source || null;
  const detachable = genre === 'competence' ? puce.dataset.groupe === 'oui' : source !== null;
  // No text selection while a chip travels over the page.
  e.preventDefault();
  // The band of the page between the fixed bar and the footer.
  const style = getComputedStyle(document.documentElement);
  const bande = { haut: parseFloat(style.getPropertyValue('--hauteur-barre')) || 0, pied: parseFloat(style.getPropertyValue('--hauteur-pied')) || 0 };
  const x0 = e.clientX;
  const y0 = e.clientY;
  let etiquette: HTMLElement | null = null;
  let zones: Zone[] = [];
  let cible: Zone | null = null;

  const marquer = (z: Zone | null) => {
    if (cible === z) return;
    cible?.el.classList.remove('cible-aimant');
    z?.el.classList.add('cible-aimant');
    cible = z;
  };
  const bouger = (m: PointerEvent) => {
    if (!etiquette) {
      if (!departDeGlisse(x0, y0, m.clientX, m.clientY)) return;
      zones = [...document.querySelectorAll<HTMLElement>('[data-zone-ligne]')]
        .filter((el) => !(genre === 'competence' && el.dataset.zoneLigne === source))
        .map((el) => ({ cle: el.dataset.zoneLigne!, el, rect: el.getBoundingClientRect() }));
      document.documentElement.classList.add('glisse-en-cours');
      window.getSelection()?.removeAllRanges();
      etiquette = document.createElement('div');
      etiquette.className = 'etiquette-glissee';
      etiquette.append(document.createElement('span'), document.createElement('small'));
      etiquette.firstElementChild!.textContent = puce.textContent?.trim() ?? '';
      document.body.append(etiquette);
      puce.classList.add('en-glisse');
    }
    // Near the top or bottom edge the page scrolls, so that every line can be reached.
    const pas = defilement(m.clientY, bande.haut, window.innerHeight - bande.pied);
    if (pas) {
      window.scrollBy(0, pas);
      for (const z of zones) z.rect = z.el.getBoundingClientRect();
    }
    const proche = cibleProche(m.clientX, m.clientY, zones);
    marquer(proche?.zone ?? null);
    const p = positionEtiquette(m.clientX, m.clientY, proche && { rect: proche.zone.rect, d: proche.d });
    etiquette.style.transform = `translate(${p.x}px, ${p.y}px)`;
    etiquette.lastElementChild!.textContent = indice(genre, !!proche, detachable);
  };
  const finir = (lache: boolean) => {
    document.removeEventListener('pointermove', bouger);
    document.removeEventListener('pointerup', relacher);
    document.removeEventListener('pointercancel', annuler);
    if (!etiquette) return;
    etiquette.remove();
    document.documentElement.classList.remove('glisse-en-cours');
    puce.classList.remove('en-glisse');
    const cle = cible?.cle ?? null;
    marquer(null);
    // The click that ends a drag is not a click on the chip.
    const avaler = (c: Event) => c.stopPropagation();
    window.addEventListener('click', avaler, { capture: true, once: true });
    setTimeout(() => window.removeEventListener('click', avaler, { capture: true }), 0);
    if (lache) lacher({ genre, valeur, source, cible: cle });
  };
  const relacher = () => finir(true);
  const annuler = () => finir(false);
  document.addEventListener('pointermove', bouger);
  document.addEventListener('pointerup', relacher);
  document.addEventListener('pointercancel', annuler);
}
