import { el, svg } from '../commun/dom';
import { couleurSure } from '../referentiel/couleurs';
import type { FiltreElement } from '../referentiel/exploration';
import { anneeCode, diplomeDe } from '../referentiel/nommage';
import {
  cadreZoom, disposerBadges, disposerRoue, eclater, infos, placerFleche, RAD, zoomApres, type Eclatement, type Point, type Segment,
} from '../referentiel/roue';
import type { VueComp } from '../referentiel/types';
import type { ContexteReferentiel } from './contexte';

// The wheel, drawn from its geometry; its angle and zoom outlive repaints, the explosion does not.

export interface EtatRoue { angle: number; zoom: number }
// The whole wheel first: at the maximum zoom only its lower-right quarter shows, which hides most units.
export const etatRoueInitial = (): EtatRoue => ({ angle: 0, zoom: RAD.zoomMin });

const C = RAD.centre;
const f = (n: number) => n.toFixed(2);
const polaire = (r: number, a: number, d = 0, m = a) => [C + r * Math.cos(a) + d * Math.cos(m), C + r * Math.sin(a) + d * Math.sin(m)] as const;

function secteur(r0: number, r1: number, a0: number, a1: number, d: number): string {
  const m = (a0 + a1) / 2;
  const grand = a1 - a0 > Math.PI ? 1 : 0;
  const [x0, y0] = polaire(r1, a0, d, m);
  const [x1, y1] = polaire(r1, a1, d, m);
  const [x2, y2] = polaire(r0, a1, d, m);
  const [x3, y3] = polaire(r0, a0, d, m);
  return `M${f(x0)} ${f(y0)}A${r1} ${r1} 0 ${grand} 1 ${f(x1)} ${f(y1)}L${f(x2)} ${f(y2)}A${r0} ${r0} 0 ${grand} 0 ${f(x3)} ${f(y3)}Z`;
}

const reduit = () => typeof matchMedia === 'function' && matchMedia('(prefers-reduced-motion: reduce)').matches;

export function carteRadiale(c: ContexteReferentiel, filtre: FiltreElement | null, etat: EtatRoue): HTMLElement {
  const { DATA } = c.etat;
  const dip = diplomeDe(DATA, DATA.activeDiplome);
  const roue = disposerRoue(DATA, filtre, (dip?.nom ?? '').trim() || 'Diplôme', (dip?.mention ?? '').trim());
  let chaud: string | null = null;
  let eclat: Eclatement | null = null;
  let fige = false;
  let epingle: VueComp | null = null;
  let relache: number = RAD.relache;
  let vitesse = 0;
  let reprise = false;
  let dernier = 0;
  const dessin = svg('svg', { class: 'roue', role: 'group', 'aria-label': 'Carte radiale du référentiel', focusable: 'false' });
  const boite = el('aside', { class: 'info-roue', 'aria-live': 'polite' });
  const carte = el('div', { class: 'carte-radiale' }, dessin, boite);
  const theta = () => (etat.angle * Math.PI) / 180;

  const cadre = () => {
    const etroit = (carte.clientWidth || 1000) < 480;
    return cadreZoom(etat.zoom, etroit);
  };

  function choisir(cle: string | null): void {
    if (cle === chaud) return;
    chaud = cle;
    epingle = null;
    eclat = cle ? eclater(roue, cle, DATA, filtre) : null;
    dessiner();
  }

  function relacher(): void {
    fige = false;
    choisir(null);
    dessiner();
  }

  function figer(cle: string): void {
    if (chaud !== cle) choisir(cle);
    fige = true;
    dessiner();
  }

  function tourner(t: number): void {
    if (!vitesse) return;
    const dt = Math.min(0.06, dernier ? (t - dernier) / 1000 : 0);
    dernier = t;
    if (!chaud) {
      etat.angle = (etat.angle + vitesse * dt) % 360;
      dessiner();
    }
    requestAnimationFrame(tourner);
  }

  function lancer(v: number): void {
    if (fige) relacher();
    if (reduit() || vitesse) return;
    vitesse = v;
    dernier = 0;
    requestAnimationFrame(tourner);
  }

  const interactif = (cle: string, label: string) => ({
    tabindex: '0', 'data-cle': cle, role: 'button', 'aria-label': label,
    on: {
      pointerenter: () => { if (!fige) choisir(cle); },
      focus: () => { if (!fige && !reprise) choisir(cle); },
      click: () => figer(cle),
      keydown: (e: Event) => {
        const k = (e as KeyboardEvent).key;
        if (k === 'Enter' || k === ' ') { e.preventDefault(); figer(cle); }
      },
    },
  });

  function segment(s: Segment, t: number): SVGElement {
    const [r0, r1] = RAD.anneaux[s.anneau as 0 | 1 | 2];
    const d = eclat?.decales.get(s.cle) ?? 0;
    const etatSeg = !eclat ? '' : s.cle === chaud ? 'chaud' : eclat.decales.has(s.cle) ? 'porte' : eclat.trace.has(s.cle) ? 'trace' : 'terne';
    const a0 = s.a0 + t;
    const a1 = s.a1 + t;
    const m = (a0 + a1) / 2;
    const [lx, ly] = polaire((r0 + r1) / 2, m, d, m);
    const taille = s.anneau === 0 ? 10 : s.anneau === 1 ? 9 : 8;
    const interligne = s.anneau === 0 ? 11 : 9.5;
    const nom = s.anneau === 0 ? s.ue?.nom ?? 'Sans UE' : s.anneau === 1 ? s.ec!.nom : (s.ec!.nom + ' · ' + s.label[0]);
    return svg('g', { class: `segment anneau-${s.anneau} ${etatSeg}`, ...interactif(s.cle, nom) },
      svg('path', { d: secteur(r0, r1, a0, a1, d), fill: couleurSure(s.couleur), stroke: '#ffffff', 'stroke-width': '1' }),
      svg('text', { x: f(lx), y: f(ly - ((s.label.length - 1) * interligne) / 2), 'font-size': String(taille), 'text-anchor': 'middle', 'dominant-baseline': 'middle' },
        ...s.label.map((l, i) => svg('tspan', { x: f(lx), dy: i ? String(interligne) : '0' }, l))));
  }

  function point(p: Point, t: number): SVGElement {
    const d = eclat?.decales.get(p.cle) ?? 0;
    const [x, y] = polaire(p.r, p.a + t, d);
    const etatPt = !eclat ? '' : p.cle === chaud ? 'chaud' : eclat.decales.has(p.cle) ? 'porte' : 'terne';
    return svg('circle', { class: `point ${etatPt}`, cx: f(x), cy: f(y), r: String(RAD.rayonPoint), fill: couleurSure(p.couleur), ...interactif(p.cle, p.comp.code + ' · ' + p.comp.libelle) },
      svg('title', {}, p.comp.code + ' · ' + p.comp.libelle));
  }

  function badges(t: number): SVGElement | null {
    if (!eclat || !eclat.tenues.length) { relache = RAD.relache; return null; }
    const s = roue.segments.find((x) => x.cle === chaud);
    if (!s) return null;
    const traces = roue.segments.filter((x) => eclat!.trace.has(x.cle)).sort((a, b) => b.anneau - a.anneau);
    const placement = disposerBadges(eclat.tenues, s, traces, etat.zoom);
    relache = placement.relache;
    return svg('g', { class: 'badges' }, ...placement.badges.map((b) => {
      const [x, y] = polaire(b.r, b.a + t);
      const couleur = roue.points.find((p) => p.comp === b.comp && eclat!.decales.has(p.cle))?.couleur ?? '#9aa2ae';
      const titre = b.comp.code + ' · ' + b.comp.libelle;
      return svg('g', {
        class: `badge ${epingle === b.comp ? 'epingle' : ''}`, tabindex: '0', role: 'button', 'aria-label': titre, 'aria-pressed': epingle === b.comp ? 'true' : 'false',
        on: {
          click: () => { epingle = epingle === b.comp ? null : b.comp; fige = true; dessiner(); },
          keydown: (e: Event) => { if ((e as KeyboardEvent).key === 'Enter') { epingle = epingle === b.comp ? null : b.comp; fige = true; dessiner(); } },
        },
      },
      svg('title', {}, titre),
      svg('rect', { x: f(x - b.largeur / 2), y: f(y - b.hauteur / 2), width: f(b.largeur), height: f(b.hauteur), rx: f(b.hauteur / 2), fill: couleurSure(couleur) }),
      svg('text', { x: f(x), y: f(y), 'text-anchor': 'middle', 'dominant-baseline': 'central', 'font-size': f(10 * (b.hauteur / 19)) }, b.comp.code));
    }));
  }

  function fleche(haut: boolean, v: number, cad: ReturnType<typeof cadre>): SVGElement {
    const bord = (26 * cad.cote) / Math.max(1, dessin.clientWidth || 760);
    const a = placerFleche(haut, cad, bord);
    const [x0, y0] = polaire(RAD.fleches, a - 0.24);
    const [x1, y1] = polaire(RAD.fleches, a + 0.24);
    const titre = (haut ? 'Tourner la roue dans le sens inverse' : 'Tourner la roue dans le sens des aiguilles d\'une montre') + ' (survoler)';
    const [px, py] = haut ? [x0, y0] : [x1, y1];
    return svg('g', {
      class: 'fleche-rotation', role: 'button', tabindex: '0', 'aria-label': titre, 'data-cle': haut ? 'fleche-haut' : 'fleche-bas',
      on: {
        pointerenter: () => lancer(v), pointerleave: () => { vitesse = 0; },
        pointerdown: () => lancer(v), pointerup: () => { vitesse = 0; },
        focus: () => { if (!reprise) lancer(v); }, blur: () => { if (!reprise) vitesse = 0; },
      },
    }, svg('title', {}, titre),
    svg('path', { d: `M${f(x0)} ${f(y0)}A${RAD.fleches} ${RAD.fleches} 0 0 1 ${f(x1)} ${f(y1)}`, fill: 'none', stroke: '#556070', 'stroke-width': '14', opacity: '0.15' }),
    svg('path', { d: `M${f(x0)} ${f(y0)}A${RAD.fleches} ${RAD.fleches} 0 0 1 ${f(x1)} ${f(y1)}`, fill: 'none', stroke: '#556070', 'stroke-width': '3' }),
    svg('circle', { cx: f(px), cy: f(py), r: '7', fill: '#556070' }));
  }

  function remplirBoite(): void {
    const cle = epingle ? roue.points.find((p) => p.comp === epingle)?.cle ?? chaud : chaud;
    const i = infos(roue, cle, DATA, (a) => anneeCode(DATA, a));
    boite.style.setProperty('--rail', couleurSure(i.couleur));
    boite.replaceChildren(...[
      i.haut ? el('div', { class: 'info-haut' }, i.haut) : null,
      el('div', { class: 'info-sorte' }, i.sorte),
      i.titre ? el('div', { class: 'info-titre' }, i.titre) : null,
      i.texte ? el('div', { class: 'info-texte' }, i.texte) : null,
      el('div', { class: 'info-bas' }, i.bas, ...i.pastilles.map((p) => el('span', { class: 'pilule' }, p))),
      fige ? el('div', { class: 'info-fige' }, 'Figé · survole la roue pour relâcher') : null,
    ].filter((n): n is HTMLDivElement => n !== null));
  }

  function dessiner(): void {
    const focus = (document.activeElement as Element | null)?.getAttribute?.('data-cle');
    const t = theta();
    const cad = cadre();
    dessin.setAttribute('viewBox', `${f(cad.x)} ${f(cad.y)} ${f(cad.cote)} ${f(cad.cote)}`);
    const ordre = [...roue.segments].sort((a, b) => (eclat?.decales.has(a.cle) ? 1 : 0) - (eclat?.decales.has(b.cle) ? 1 : 0));
    dessin.replaceChildren(
      fleche(true, -60, cad), fleche(false, 60, cad),
      ...ordre.map((s) => segment(s, t)),
      ...roue.points.map((p) => point(p, t)),
      svg('circle', { class: 'moyeu', cx: String(C), cy: String(C), r: String(RAD.moyeu), fill: '#ffffff' }),
      svg('text', { class: 'moyeu-texte', x: String(C), y: f(C - ((roue.moyeu.length - 1) * 16) / 2), 'text-anchor': 'middle', 'dominant-baseline': 'middle' },
        ...roue.moyeu.map((l, i) => svg('tspan', { x: String(C), dy: i ? '16' : '0' }, l))),
      ...[badges(t)].filter((n): n is SVGElement => n !== null),
    );
    carte.classList.toggle('eclatee', !!eclat);
    remplirBoite();
    // Focus comes back to the redrawn element without counting as a new visit.
    reprise = true;
    if (focus) dessin.querySelector<SVGElement>(`[data-cle="${CSS.escape(focus)}"]`)?.focus();
    reprise = false;
  }

  const versDessin = (e: PointerEvent) => {
    const r = dessin.getBoundingClientRect();
    const cad = cadre();
    if (!r.width) return null;
    return [cad.x + ((e.clientX - r.left) / r.width) * cad.cote, cad.y + ((e.clientY - r.top) / r.height) * cad.cote] as const;
  };
  dessin.addEventListener('pointermove', (e) => {
    if (fige || !chaud) return;
    const p = versDessin(e);
    if (!p) return;
    const d = Math.hypot(p[0] - C, p[1] - C);
    if (d > relache + 18 || d < 88) choisir(null);
  });
  dessin.addEventListener('pointerleave', () => { if (!fige) choisir(null); vitesse = 0; });
  carte.addEventListener('keydown', (e) => { if (e.key === 'Escape' && (fige || chaud)) { e.stopPropagation(); relacher(); } });
  dessin.addEventListener('wheel', (e) => {
    if ((carte.clientWidth || 1000) < 480) return;
    e.preventDefault();
    etat.zoom = zoomApres(etat.zoom, e.deltaY, e.deltaMode as 0 | 1 | 2);
    dessiner();
  }, { passive: false });
  dessiner();
  // Drawn before the map is in the page: once it is, the arrows move to where the window shows them
  // and a narrow display shows the whole picture; the wheel itself is redrawn only in that case.
  const etroitAvant = (carte.clientWidth || 1000) < 480;
  requestAnimationFrame(() => {
    if (!carte.isConnected) return;
    if ((carte.clientWidth || 1000) < 480 !== etroitAvant) return dessiner();
    const cad = cadre();
    dessin.querySelector('[data-cle="fleche-haut"]')?.replaceWith(fleche(true, -60, cad));
    dessin.querySelector('[data-cle="fleche-bas"]')?.replaceWith(fleche(false, 60, cad));
  });
  return carte;
}
