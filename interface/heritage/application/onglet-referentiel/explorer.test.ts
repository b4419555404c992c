// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { charger } from '../chargement/demarrage';
import { stockageMemoire } from '../etat/stockage';
import { ecole } from '../referentiel/fixtures/ecole';
import { OngletReferentiel } from './referentiel';

function monter() {
  const etat = charger(stockageMemoire({ 'dnmade.data': JSON.stringify(ecole()) }));
  const racine = document.createElement('section');
  document.body.append(racine);
  const onglet = new OngletReferentiel(etat, racine);
  onglet.peindre();
  const choisir = (select: HTMLSelectElement, valeur: string) => {
    select.value = valeur;
    select.dispatchEvent(new Event('change', { bubbles: true }));
  };
  const vue = (cle: string) => racine.querySelector<HTMLButtonElement>(`.choix-vue [data-vue="${cle}"]`)!.click();
  const textes = (sel: string) => [...racine.querySelectorAll(sel)].map((n) => n.textContent!.replace(/\s+/g, ' ').trim());
  return { racine, onglet, choisir, vue, textes };
}

// jsdom paints no canvas: this context keeps the discs painted since the canvas was last cleared.
const disques: { x: number; y: number; couleur: string }[] = [];
let peintures = 0;
function pinceauTemoin(): CanvasRenderingContext2D {
  const noop = () => {};
  const pinceau = {
    fillStyle: '', setTransform: noop, translate: noop, rotate: noop, beginPath: noop, moveTo: noop, fill: noop,
    clearRect: () => { disques.length = 0; peintures++; },
    arc: (x: number, y: number) => { disques.push({ x, y, couleur: pinceau.fillStyle }); },
  };
  return pinceau as unknown as CanvasRenderingContext2D;
}

beforeEach(() => {
  window.scrollTo = () => {};
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockImplementation(pinceauTemoin as never);
});
afterEach(() => {
  document.body.replaceChildren();
  vi.restoreAllMocks();
});

describe('Explorer', () => {
  it('shows merged code cells per course and narrows every view with one tile filter', () => {
    const { racine, choisir, vue, textes } = monter();
    vue('table');
    const ligne = [...racine.querySelectorAll('.tableau-ec tbody tr')].find((tr) => tr.textContent!.includes('Outils numériques'))!;
    expect([...ligne.querySelectorAll('td')].map((td) => td.textContent!.trim())).toEqual(['2.3', '10.3', '·', '·', '2']);
    expect(ligne.querySelector('td button')!.getAttribute('title')).toBe('S1 S2 · Outils numériques');
    expect(textes('.tableau-ec .bande .lien-ue')).toEqual(['UE Ateliers', 'UE Sans semestre', 'Sans UE']);

    choisir(racine.querySelector('.tuile-filtre[data-kind="ue"] select')!, 'UE Ateliers');
    expect(textes('.tableau-ec .bande .lien-ue')).toEqual(['UE Ateliers']);
    expect(racine.querySelector('.tuile-filtre[data-kind="ue"]')!.classList.contains('active')).toBe(true);
    vue('tablec');
    expect(textes('.tableau-comp .lien-comp strong')).toEqual(['C1.1', 'C2.1']);
    choisir(racine.querySelector('.tuile-filtre[data-kind="ue"] select')!, '');
    expect(textes('.tableau-comp .lien-comp strong')).toEqual(['C1.1', 'C2.1', 'C1.2']);
  });

  it('goes from a competency to the search, highlights the match, and resets all but the element filter', () => {
    const { racine, choisir, vue, textes } = monter();
    vue('tablec');
    choisir(racine.querySelector('.tuile-filtre[data-kind="bloc"] select')!, '1');
    [...racine.querySelectorAll<HTMLButtonElement>('.lien-comp')].find((b) => b.textContent!.includes('C1.1'))!.click();
    const champ = racine.querySelector<HTMLInputElement>('.champ-recherche')!;
    expect(champ.value).toBe('C1.1');
    expect(textes('.compte-recherche')).toEqual(['1 / 3']);
    expect(textes('.tableau-trouve mark')[0]).toBe('C1.1');

    champ.value = '<img src=x onerror=alert(1)>';
    champ.dispatchEvent(new Event('input'));
    expect(textes('.vide-explorateur')).toEqual(['Aucune compétence ne correspond à « <img src=x onerror=alert(1)> » avec ces filtres.']);
    expect(racine.querySelector('img')).toBeNull();

    racine.querySelector<HTMLButtonElement>('.filtre-semestres [data-sem="S4"]')!.click();
    racine.querySelector<HTMLButtonElement>('.reinitialiser')!.click();
    expect(champ.value).toBe('');
    expect(racine.querySelector('.filtre-semestres [data-sem="S4"]')!.getAttribute('aria-pressed')).toBe('false');
    expect(textes('.groupe-trouve .bande strong')).toEqual(['Bloc 1']);
  });

  it('opens on the wheel, explodes a portion from the keyboard and freezes it', () => {
    const { racine, textes } = monter();
    expect(racine.querySelector('.choix-vue [aria-pressed="true"]')!.textContent).toBe('Carte radiale');
    expect(textes('.info-roue .info-sorte')).toEqual(['Carte du référentiel']);
    // The whole picture first, not a zoomed quarter of it.
    expect(racine.querySelector('.roue')!.getAttribute('viewBox')).toBe('-100.00 -100.00 960.00 960.00');
    racine.querySelector<SVGElement>('.roue [data-cle="u:u1"]')!.dispatchEvent(new FocusEvent('focusin', { bubbles: true }));
    expect(textes('.info-roue .info-titre')).toEqual(['Ateliers']);
    expect(textes('.info-roue .info-bas')).toEqual(['3 enseignements · 2 compétences']);
    expect(textes('.roue .badge text').sort()).toEqual(['C1.1', 'C2.1']);
    racine.querySelector<SVGElement>('.roue [data-cle="u:u1"]')!.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
    expect(textes('.info-roue .info-fige')).toEqual(['Figé · survole la roue pour relâcher']);
    racine.querySelector('.carte-radiale')!.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    expect(textes('.info-roue .info-sorte')).toEqual(['Carte du référentiel']);
    expect(racine.querySelectorAll('.roue .badge')).toHaveLength(0);
  });

  it('reaches the dots from the keyboard through one stand-in that carries the focus and the label', () => {
    const { racine, textes } = monter();
    const touche = (n: Element, key: string) => n.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
    const tabs = () => [...racine.querySelectorAll('.roue .rotor [tabindex]')].map((n) => n.getAttribute('data-cle'));
    const compter = () => disques.length;
    const tous = compter();
    const partie = racine.querySelector('.roue .segment.anneau-2')!;
    touche(partie, 'ArrowUp');
    const focal = racine.querySelector<SVGElement>('.roue .focal')!;
    const premier = focal.getAttribute('data-cle')!;
    expect(premier).toMatch(/^p:/);
    expect(tabs()).toEqual([premier]);
    expect(focal.getAttribute('aria-label')).toMatch(/^C\d\.\d · /);
    expect(textes('.info-roue .info-sorte')).toEqual(['Compétence']);
    // Lit, the dot leaves the canvas for a circle of its own, and goes back once released.
    expect(racine.querySelectorAll(`.roue .point.chaud[data-cle="${premier}"]`)).toHaveLength(1);
    expect(compter()).toBeLessThan(tous);
    racine.querySelector('.carte-radiale')!.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    expect(compter()).toBe(tous);
    expect(racine.querySelectorAll('.roue .point')).toHaveLength(0);
    touche(focal, 'ArrowDown');
    expect(tabs()).toEqual([partie.getAttribute('data-cle')]);
    expect(racine.querySelector('.roue .focal')).toBeNull();
  });

  it("keeps the wheel's nodes through a filter change: the same segments, fewer dots, one tab stop", () => {
    const { racine, onglet, choisir } = monter();
    const unite = racine.querySelector('.roue [data-cle="u:u1"]');
    // The dots are painted on a canvas, one disc each, in their segment's colour.
    const compter = () => disques.length;
    const points = compter();
    expect(points).toBeGreaterThan(0);
    expect(disques.every((d) => /^#[0-9a-f]{6}$/i.test(d.couleur))).toBe(true);
    choisir(racine.querySelector<HTMLSelectElement>('.tuile-filtre[data-kind="bloc"] select')!, '2');
    expect(racine.querySelector('.roue [data-cle="u:u1"]')).toBe(unite);
    expect(compter()).toBeLessThan(points);
    choisir(racine.querySelector<HTMLSelectElement>('.tuile-filtre[data-kind="bloc"] select')!, '');
    expect(compter()).toBe(points);
    // The same dots again leave the canvas as it is.
    const avant = peintures;
    onglet.peindre();
    expect(peintures).toBe(avant);
    expect([...racine.querySelectorAll('.roue .rotor [tabindex]')].map((n) => n.getAttribute('data-cle'))).toEqual(['u:u1']);
  });

  it('lays the chain around a pivot that moves by click and narrows by typing', () => {
    const { racine, vue, textes } = monter();
    vue('chain');
    expect(textes('.tete-colonne')[0]).toBe('Compétence 3');
    expect(textes('.selecteur-pivot .option-pivot')).toEqual(['C1.1 Utiliser les outils']);
    expect(textes('.noeud-chaine:not(.cachee)[data-noeud^="1:"] .label')).toEqual(['Semestre 1', 'Semestre 2', 'Semestre 3', 'Semestre 4', 'Semestre 6']);
    // Hovering a node lights its path and nothing else; leaving for the background lights nothing.
    const s1 = racine.querySelector<HTMLElement>('.noeud-chaine[data-noeud="1:S1"]')!;
    s1.querySelector('.label')!.dispatchEvent(new Event('pointerover', { bubbles: true }));
    expect(racine.querySelector('.carte-chaine')!.classList.contains('chemin')).toBe(true);
    expect(s1.classList.contains('allume')).toBe(true);
    expect(racine.querySelector('.noeud-chaine[data-noeud="1:S2"]')!.classList.contains('allume')).toBe(false);
    expect(racine.querySelectorAll('.liens-chaine .allumes path').length).toBeGreaterThan(0);
    s1.dispatchEvent(new MouseEvent('pointerout', { bubbles: true, relatedTarget: racine.querySelector('.carte-chaine') }));
    expect(racine.querySelector('.carte-chaine')!.classList.contains('chemin')).toBe(false);
    expect(racine.querySelectorAll('.liens-chaine .allumes path')).toHaveLength(0);
    racine.querySelector<HTMLElement>('.noeud-chaine[data-noeud="1:S3"]')!.click();
    expect(textes('.tete-colonne.verrouillee')).toEqual(['Semestre 6']);
    // Around S3 the one course with a competency linked there shows its year-2 code.
    expect(textes('.noeud-chaine:not(.cachee)[data-noeud^="2:"] .code')).toEqual(['EC 10.3']);
    const selecteur = racine.querySelector<HTMLElement>('.selecteur-pivot')!;
    for (const key of ['x', 'Backspace', '4']) selecteur.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true }));
    expect(textes('.selecteur-pivot .aide-pivot')).toEqual(['filtre : 4 · Entrée pour choisir']);
    selecteur.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
    expect(textes('.selecteur-pivot .option-pivot')).toEqual(['Semestre 4']);
  });

  it('keeps the shown nodes in reading order for the keyboard while nodes are hidden and shown again', () => {
    const { racine, vue } = monter();
    vue('chain');
    const carte = racine.querySelector<HTMLElement>('.carte-chaine')!;
    const colonne = (i: number) => racine.querySelectorAll<HTMLElement>('.tete-colonne')[i]!.click();
    const noeud = (cle: string) => racine.querySelector<HTMLElement>(`.noeud-chaine[data-noeud="${cle}"]`)!;
    const verifier = () => {
      const montres = [...carte.children].filter((n): n is HTMLElement => n instanceof HTMLElement && !n.classList.contains('cachee'));
      const place = (n: HTMLElement) => [parseFloat(n.style.left), parseFloat(n.style.top)] as const;
      const lu = [...montres].sort((a, b) => place(a)[0] - place(b)[0] || place(a)[1] - place(b)[1]);
      expect(montres.map((n) => n.dataset.noeud ?? n.className)).toEqual(lu.map((n) => n.dataset.noeud ?? n.className));
      // Every competency the column counts is shown, no more.
      const competences = montres.filter((n) => n.dataset.noeud?.startsWith('0:')).length;
      if (competences) expect('Compétence ' + competences).toBe(racine.querySelector('.tete-colonne')!.textContent!.trim());
      return competences;
    };
    verifier();
    noeud('1:S3').click();
    expect(verifier()).toBe(2);
    colonne(4);
    verifier();
    colonne(0);
    expect(verifier()).toBe(0);
    // The competencies hidden under the locked column stay in the map, out of sight and out of the way.
    expect(noeud('0:c1').classList.contains('cachee')).toBe(true);
    colonne(2);
    verifier();
    noeud('1:S1').click();
    expect(noeud('0:c1').classList.contains('cachee')).toBe(false);
    verifier();
  });

  it('holds the chain\'s height while the pivot moves, unless more than a window of it would be left blank', () => {
    const { racine, vue } = monter();
    vue('chain');
    const hauteur = () => parseFloat(racine.querySelector<HTMLElement>('.carte-chaine')!.style.height);
    const fenetre = (h: number) => Object.defineProperty(window, 'innerHeight', { value: h, configurable: true });
    const colonne = (i: number) => racine.querySelectorAll<HTMLElement>('.tete-colonne')[i]!.click();
    const hauteurFenetre = window.innerHeight;
    try {
      // The diploma's map is taller than its first competency's; each is first measured alone (no window to hold blank in).
      fenetre(1);
      colonne(4);
      colonne(0);
      const competence = hauteur();
      colonne(4);
      const diplome = hauteur();
      expect(diplome).toBeGreaterThan(competence);
      fenetre(hauteurFenetre);
      colonne(0);
      expect(hauteur()).toBe(diplome);
      // Once more than a window of blank would be left, the map takes its own height again.
      fenetre(1);
      colonne(4);
      colonne(0);
      expect(hauteur()).toBe(competence);
    } finally {
      fenetre(hauteurFenetre);
    }
  });

  it('takes the keyboard onto the selector when the focused node becomes the pivot, and keeps it there', () => {
    const { racine, vue, textes } = monter();
    vue('chain');
    const s3 = racine.querySelector<HTMLElement>('.noeud-chaine[data-noeud="1:S3"]')!;
    s3.focus();
    s3.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
    expect(textes('.selecteur-pivot .option-pivot')).toEqual(['Semestre 3']);
    expect(s3.classList.contains('cachee')).toBe(true);
    const selecteur = racine.querySelector<HTMLElement>('.selecteur-pivot')!;
    expect(document.activeElement).toBe(selecteur);
    selecteur.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowDown', bubbles: true }));
    selecteur.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
    expect(textes('.selecteur-pivot .option-pivot')).toEqual(['Semestre 4']);
    expect(document.activeElement).toBe(selecteur);
    // A node that stays in the map keeps the focus it was given.
    const tete = racine.querySelectorAll<HTMLElement>('.tete-colonne')[0]!;
    tete.focus();
    tete.click();
    expect(document.activeElement).toBe(tete);
  });
});
