import { el, svg } from '../commun/dom';
import { couleurSure } from '../referentiel/couleurs';
import type { FiltreElement } from '../referentiel/exploration';
import { anneeCode, diplomeDe } from '../referentiel/nommage';
import {
  cadreZoom, disposerBadges, disposerPoints, disposerSegments, eclater, lignesMoyeu, infos, milieu, miseAEchelle, placerFleche, pointSous, RAD, voisin, zoomApres,
  type Cadre, type Eclatement, type Point, type Roue, type Segment, type Sens,
} from '../referentiel/roue';
import type { VueComp } from '../referentiel/types';
import type { ContexteReferentiel } from './contexte';

// The wheel, drawn from its geometry. Its nodes live as long as the explorer: a repaint updates the
// ones that changed, turning and zooming move them, hovering changes a few classes. Its angle and
// zoom outlive repaints, the explosion does not.

export interface EtatRoue { angle: number; zoom: number }
// The whole wheel first: at the maximum zoom only its lower-right quarter shows, which hides most units.
export const etatRoueInitial = (): EtatRoue => ({ angle: 0, zoom: RAD.zoomMin });

const C = RAD.centre;
const f = (n: number) => n.toFixed(2);
const polaire = (r: number, a: number) => [C + r * Math.cos(a), C + r * Math.sin(a)] as const;

function secteur(r0: number, r1: number, a0: number, a1: number): string {
  const grand = a1 - a0 > Math.PI ? 1 : 0;
  const [x0, y0] = polaire(r1, a0);
  const [x1, y1] = polaire(r1, a1);
  const [x2, y2] = polaire(r0, a1);
  const [x3, y3] = polaire(r0, a0);
  return `M${f(x0)} ${f(y0)}A${r1} ${r1} 0 ${grand} 1 ${f(x1)} ${f(y1)}L${f(x2)} ${f(y2)}A${r0} ${r0} 0 ${grand} 0 ${f(x3)} ${f(y3)}Z`;
}

/** Sets an attribute only when it changes: setting even the same value makes the picture lay itself out again. */
function poserAttribut(n: Element, nom: string, valeur: string | null): void {
  if (n.getAttribute(nom) === valeur) return;
  if (valeur === null) n.removeAttribute(nom);
  else n.setAttribute(nom, valeur);
}

const reduit = () => typeof matchMedia === 'function' && matchMedia('(prefers-reduced-motion: reduce)').matches;

/** One drawn segment: its node, its class at rest, and the upright label's anchor. */
interface Trace { item: Segment; noeud: SVGElement; base: string; signature: string; texte?: SVGTextElement; lx: number; ly: number }

const FLECHES = [
  { haut: true, vitesse: -60, titre: 'Tourner la roue dans le sens inverse (survoler)' },
  { haut: false, vitesse: 60, titre: "Tourner la roue dans le sens des aiguilles d'une montre (survoler)" },
] as const;

const TOUCHES: Record<string, Sens> = {
  ArrowRight: 'suivant', ArrowLeft: 'precedent', ArrowUp: 'dehors', ArrowDown: 'dedans', Home: 'premier', End: 'dernier',
};

interface Carte { racine: HTMLElement; mettreAJour(c: ContexteReferentiel, filtre: FiltreElement | null): void }

const cartes = new WeakMap<EtatRoue, Carte>();

export function carteRadiale(c: ContexteReferentiel, filtre: FiltreElement | null, etat: EtatRoue): HTMLElement {
  let carte = cartes.get(etat);
  if (!carte) cartes.set(etat, (carte = creerCarte(etat)));
  carte.mettreAJour(c, filtre);
  return carte.racine;
}

function creerCarte(etat: EtatRoue): Carte {
  let c!: ContexteReferentiel;
  let filtre: FiltreElement | null = null;
  let roue: Roue = { segments: [], points: [], moyeu: [] };
  const traces = new Map<string, Trace>();
  let chaud: string | null = null;
  let eclat: Eclatement | null = null;
  let fige = false;
  let epingle: VueComp | null = null;
  let relache: number = RAD.relache;
  let vitesse = 0;
  let dernier = 0;
  let courant: string | null = null;
  let marques: Trace[] = [];
  let badgesTenus: VueComp[] = [];
  let lies: Trace[] = [];
  let montres = new Set<string>();
  let boiteMontree = '';
  let segmentsDe: { data: unknown; revision: number; cle: string } = { data: null, revision: -1, cle: '' };
  // The dots at rest are painted by script on a canvas under the wheel, which the engine keeps on its
  // own layer: a filter repaints one bitmap, not thousands of vector shapes, and leaves the rings and
  // their labels as they were. The lit ones of an explosion are drawn in the wheel, and one focusable
  // stand-in takes the keyboard's focus and label onto the current dot.
  let pointsParCle = new Map<string, Point>();
  let auRepos: Point[] = [];
  let peintsAvant: Point[] = [];
  let parCouleur: [string, Point[]][] = [];
  let leves = new Set<string>();
  let versionPoints = 0;
  let peint = '';
  let pinceau: CanvasRenderingContext2D | null | undefined;
  // The canvas's size in CSS pixels, from the observer; the wheel's own until it reports.
  let tailleToile: { l: number; h: number } | null = null;
  let source: unknown = null;
  let sourceEcs: unknown = null;
  // The display's size, followed without reading the layout.
  let largeurCarte = 1000;
  let taille = { l: 760, h: 760 };
  let cad: Cadre = cadreZoom(etat.zoom);

  const dessin = svg('svg', { class: 'roue', role: 'group', 'aria-label': 'Carte radiale du référentiel', focusable: 'false' },
    svg('desc', {}, 'Flèches gauche et droite : élément voisin sur la couronne ; flèche haut : couronne extérieure ; flèche bas : couronne intérieure ; Entrée : figer.'));
  const rotor = svg('g', { class: 'rotor' });
  const coucheSegments = svg('g', {});
  const toile = el('canvas', { class: 'roue-points', 'aria-hidden': 'true' });
  const coucheLeves = svg('g', { 'aria-hidden': 'true' });
  const focal = svg('circle', { class: 'focal', r: String(RAD.rayonPoint), fill: 'none', role: 'button', tabindex: '0' });
  rotor.append(coucheSegments, coucheLeves);
  const moyeuTexte = svg('text', { class: 'moyeu-texte', x: String(C), 'text-anchor': 'middle', 'dominant-baseline': 'middle' });
  const coucheBadges = svg('g', { class: 'badges' });
  const fleches = FLECHES.map((x) => fleche(x.haut, x.vitesse, x.titre));
  dessin.append(...fleches.map((x) => x.g), rotor,
    svg('circle', { class: 'moyeu', cx: String(C), cy: String(C), r: String(RAD.moyeu), fill: '#ffffff' }), moyeuTexte, coucheBadges);
  const boite = el('aside', { class: 'info-roue', 'aria-live': 'polite' });
  const carte = el('div', { class: 'carte-radiale' }, el('div', { class: 'cadre-roue' }, toile, dessin), boite);
  const theta = () => (etat.angle * Math.PI) / 180;
  const etroit = () => largeurCarte < 480;

  function fleche(haut: boolean, v: number, titre: string) {
    const halo = svg('path', { fill: 'none', stroke: '#556070', 'stroke-width': '14', 'stroke-opacity': '0.15' });
    const trait = svg('path', { fill: 'none', stroke: '#556070', 'stroke-width': '3' });
    const tete = svg('circle', { r: '7', fill: '#556070' });
    const g = svg('g', {
      class: 'fleche-rotation', role: 'button', tabindex: '0', 'aria-label': titre, 'data-fleche': haut ? 'haut' : 'bas',
      on: {
        pointerenter: () => lancer(v), pointerleave: () => { vitesse = 0; },
        pointerdown: () => lancer(v), pointerup: () => { vitesse = 0; },
        focus: () => lancer(v), blur: () => { vitesse = 0; },
      },
    }, svg('title', {}, titre), halo, trait, tete);
    const placer = () => {
      const bord = (26 * cad.h) / Math.max(1, taille.h);
      const a = placerFleche(haut, cad, bord);
      const [x0, y0] = polaire(RAD.fleches, a - 0.24);
      const [x1, y1] = polaire(RAD.fleches, a + 0.24);
      const d = `M${f(x0)} ${f(y0)}A${RAD.fleches} ${RAD.fleches} 0 0 1 ${f(x1)} ${f(y1)}`;
      poserAttribut(halo, 'd', d);
      poserAttribut(trait, 'd', d);
      poserAttribut(tete, 'cx', f(haut ? x0 : x1));
      poserAttribut(tete, 'cy', f(haut ? y0 : y1));
    };
    return { g, placer };
  }

  // ---- Drawing: nodes made once per element, updated when its geometry or text changes.

  function signatureSegment(s: Segment): string {
    return [s.a0, s.a1, s.couleur, s.label.join('\n'), nomSegment(s)].join('|');
  }
  const nomSegment = (s: Segment) => (s.anneau === 0 ? s.ue?.nom ?? 'Sans UE' : s.anneau === 1 ? s.ec!.nom : s.ec!.nom + ' · ' + s.label[0]);

  function tracerSegment(s: Segment, t: Trace | undefined): Trace {
    const [r0, r1] = RAD.anneaux[s.anneau as 0 | 1 | 2];
    const m = milieu(s);
    const lx = C + ((r0 + r1) / 2) * Math.cos(m);
    const ly = C + ((r0 + r1) / 2) * Math.sin(m);
    const taille = s.anneau === 0 ? 10 : s.anneau === 1 ? 9 : 8;
    const interligne = s.anneau === 0 ? 11 : 9.5;
    const chemin = svg('path', { d: secteur(r0, r1, s.a0, s.a1), fill: couleurSure(s.couleur) });
    const texte = svg('text', { x: f(lx), y: f(ly - ((s.label.length - 1) * interligne) / 2), 'font-size': String(taille), 'text-anchor': 'middle', 'dominant-baseline': 'middle' },
      ...s.label.map((l, i) => svg('tspan', { x: f(lx), dy: i ? String(interligne) : '0' }, l)));
    const base = `segment anneau-${s.anneau}`;
    if (t) {
      t.noeud.replaceChildren(chemin, texte);
      t.noeud.setAttribute('aria-label', nomSegment(s));
      return { ...t, item: s, signature: signatureSegment(s), texte, lx, ly };
    }
    const noeud = svg('g', { class: base, 'data-cle': s.cle, role: 'button', 'aria-label': nomSegment(s) }, chemin, texte);
    return { item: s, noeud, base, signature: signatureSegment(s), texte, lx, ly };
  }

  const decalage = (a: number, d: number) => `translate(${f(d * Math.cos(a))} ${f(d * Math.sin(a))})`;

  /** The dots at rest, grouped by colour; the lit ones are left to their own layer. */
  function dessinerPoints(): void {
    const groupes = new Map<string, Point[]>();
    auRepos = [];
    for (const p of roue.points) {
      if (leves.has(p.cle)) continue;
      auRepos.push(p);
      const couleur = couleurSure(p.couleur);
      const g = groupes.get(couleur);
      if (g) g.push(p);
      else groupes.set(couleur, [p]);
    }
    // A repaint that leaves the dots as they were does not paint the canvas again.
    const memes = auRepos.length === peintsAvant.length && auRepos.every((p, i) => {
      const q = peintsAvant[i]!;
      return p.cle === q.cle && p.a === q.a && p.r === q.r && p.couleur === q.couleur;
    });
    peintsAvant = auRepos;
    parCouleur = [...groupes];
    poserAttribut(toile, 'data-points', String(auRepos.length));
    if (!memes) versionPoints++;
    peindrePoints();
  }

  /**
   * Paints the dots at rest where the wheel shows them: the same frame, turn and size, at the
   * screen's own pixel density so they stay crisp. Skipped when nothing it depends on changed.
   */
  function peindrePoints(): void {
    const boite = tailleToile ?? taille;
    const dpr = (typeof devicePixelRatio === 'number' && devicePixelRatio > 0) ? devicePixelRatio : 1;
    const l = Math.round(boite.l * dpr);
    const h = Math.round(boite.h * dpr);
    const cle = [versionPoints, etat.angle, cad.x, cad.y, cad.l, cad.h, l, h].join(' ');
    if (cle === peint) return;
    peint = cle;
    // Kept in main memory: painted at once by the processor, thousands of small discs cost less
    // than through a graphics driver, which a machine without one emulates frame by frame.
    if (pinceau === undefined) pinceau = toile.getContext('2d', { willReadFrequently: true });
    if (!pinceau) return;
    // Resizing clears the bitmap: done only when the size changes.
    if (toile.width !== l) toile.width = l;
    if (toile.height !== h) toile.height = h;
    const g = pinceau;
    g.setTransform(1, 0, 0, 1, 0, 0);
    g.clearRect(0, 0, l, h);
    if (!l || !h) return;
    const { echelle, dx, dy } = miseAEchelle(cad, l, h);
    g.setTransform(echelle, 0, 0, echelle, dx, dy);
    if (etat.angle) {
      g.translate(C, C);
      g.rotate(theta());
      g.translate(-C, -C);
    }
    const r = RAD.rayonPoint;
    for (const [couleur, points] of parCouleur) {
      g.fillStyle = couleur;
      g.beginPath();
      for (const p of points) {
        const [x, y] = polaire(p.r, p.a);
        g.moveTo(x + r, y);
        g.arc(x, y, r, 0, 2 * Math.PI);
      }
      g.fill();
    }
  }

  function cercleLeve(p: Point, sorte: string, d: number): SVGElement {
    const [x, y] = polaire(p.r, p.a);
    return svg('circle', {
      class: 'point ' + sorte, cx: f(x), cy: f(y), r: String(RAD.rayonPoint), fill: couleurSure(p.couleur), 'data-cle': p.cle,
      transform: d ? decalage(p.a, d) : null,
    }, sorte === 'chaud' ? svg('title', {}, p.comp.code + ' · ' + p.comp.libelle) : null);
  }

  /** The stand-in sits on the current dot, if the tab stop is on one, and follows its explosion. */
  function placerFocal(): void {
    const p = courant ? pointsParCle.get(courant) : undefined;
    if (!p) { focal.remove(); return; }
    const [x, y] = polaire(p.r, p.a);
    poserAttribut(focal, 'cx', f(x));
    poserAttribut(focal, 'cy', f(y));
    poserAttribut(focal, 'data-cle', p.cle);
    poserAttribut(focal, 'aria-label', p.comp.code + ' · ' + p.comp.libelle);
    const d = eclat?.decales.get(p.cle) ?? 0;
    poserAttribut(focal, 'transform', d ? decalage(p.a, d) : null);
    if (focal.parentNode !== rotor) rotor.append(focal);
  }

  function mettreAJour(contexte: ContexteReferentiel, f0: FiltreElement | null): void {
    c = contexte;
    filtre = f0;
    const { DATA } = c.etat;
    const dip = diplomeDe(DATA, DATA.activeDiplome);
    // The rings stay while the record and the unit or course filter do: a block or competency
    // filter changes only the dots.
    const cleSegments = filtre?.kind === 'ue' || filtre?.kind === 'ec' ? filtre.kind + ':' + filtre.value : '';
    const memes = segmentsDe.data === DATA && segmentsDe.revision === c.etat.donnees.revision && segmentsDe.cle === cleSegments;
    const segments = memes ? roue.segments : disposerSegments(DATA, filtre);
    segmentsDe = { data: DATA, revision: c.etat.donnees.revision, cle: cleSegments };
    roue = { segments, points: disposerPoints(DATA, filtre, segments), moyeu: lignesMoyeu((dip?.nom ?? '').trim() || 'Diplôme', (dip?.mention ?? '').trim()) };
    pointsParCle = new Map(roue.points.map((p) => [p.cle, p]));
    // A repaint ends the explosion.
    chaud = null;
    eclat = null;
    fige = false;
    epingle = null;
    montrerEclat();
    // Nodes of elements filtered out are kept for when the filter goes: the referential's own
    // change drops them.
    if (DATA.competences !== source || DATA.ecs !== sourceEcs) {
      for (const [cle, t] of traces) if (!montres.has(cle)) traces.delete(cle);
      source = DATA.competences;
      sourceEcs = DATA.ecs;
    }
    montres = new Set(pointsParCle.keys());
    for (const x of segments) montres.add(x.cle);
    if (!memes) poser(coucheSegments, segments.map((x) => {
      const t = traces.get(x.cle);
      const signature = signatureSegment(x);
      if (t && t.signature === signature) { t.item = x; return t.noeud; }
      const nouveau = tracerSegment(x, t);
      traces.set(x.cle, nouveau);
      return nouveau.noeud;
    }));
    dessinerPoints();
    // One tab stop for the whole wheel; the arrows move it.
    if (!courant || !montres.has(courant)) deplacer(roue.segments[0]?.cle ?? roue.points[0]?.cle ?? null);
    placerFocal();
    if (moyeuTexte.getAttribute('data-lignes') !== roue.moyeu.join('\n')) {
      moyeuTexte.setAttribute('data-lignes', roue.moyeu.join('\n'));
      moyeuTexte.setAttribute('y', f(C - ((roue.moyeu.length - 1) * 16) / 2));
      moyeuTexte.replaceChildren(...roue.moyeu.map((l, i) => svg('tspan', { x: String(C), dy: i ? '16' : '0' }, l)));
    }
    orienter();
    cadrer();
  }

  /** The layer's children replaced at once, and only when they change: a filter keeps most of them. */
  function poser(couche: SVGGElement, noeuds: SVGElement[]): void {
    const avant = couche.children;
    if (avant.length === noeuds.length && noeuds.every((n, i) => avant[i] === n)) return;
    couche.replaceChildren(...noeuds);
  }

  /** Turns the wheel as a whole; the labels turn back around their anchors so as to stay upright. */
  function orienter(): void {
    const deg = etat.angle;
    const tour = deg ? `rotate(${deg.toFixed(3)} ${C} ${C})` : null;
    poserAttribut(rotor, 'transform', tour);
    peindrePoints();
    for (const t of traces.values()) {
      if (!t.texte || !montres.has(t.item.cle)) continue;
      poserAttribut(t.texte, 'transform', deg ? `rotate(${(-deg).toFixed(3)} ${f(t.lx)} ${f(t.ly)})` : null);
    }
  }

  /** The visible part for the zoom: a zoomed view takes the display's width, the arrows follow. */
  function cadrer(): void {
    const large = etat.zoom > RAD.zoomMin && !etroit();
    dessin.classList.toggle('large', large);
    toile.classList.toggle('large', large);
    cad = cadreZoom(etat.zoom, etroit(), large ? taille.l / Math.max(1, taille.h) : 1);
    const vue = `${f(cad.x)} ${f(cad.y)} ${f(cad.l)} ${f(cad.h)}`;
    poserAttribut(dessin, 'viewBox', vue);
    for (const x of fleches) x.placer();
    peindrePoints();
    if (eclat) poserBadges();
  }

  function deplacer(cle: string | null): void {
    if (cle === courant) return;
    if (courant) traces.get(courant)?.noeud.removeAttribute('tabindex');
    courant = cle;
    if (cle) traces.get(cle)?.noeud.setAttribute('tabindex', '0');
    placerFocal();
  }

  // ---- Explosion, freezing and pinning: classes and offsets on the existing nodes.

  function choisir(cle: string | null): void {
    if (cle === chaud) return;
    chaud = cle;
    epingle = null;
    eclat = cle ? eclater(roue, cle, c.etat.DATA, filtre) : null;
    montrerEclat();
  }

  function relacher(): void {
    fige = false;
    choisir(null);
    remplirBoite();
  }

  function figer(cle: string): void {
    if (chaud !== cle) choisir(cle);
    fige = true;
    remplirBoite();
  }

  function montrerEclat(): void {
    for (const t of marques) {
      t.noeud.setAttribute('class', t.base);
      t.noeud.removeAttribute('transform');
    }
    marques = [];
    const avant = leves;
    leves = new Set();
    const surcouche: SVGElement[] = [];
    if (eclat) {
      const cles = new Set([eclat.chaud, ...eclat.decales.keys(), ...eclat.trace]);
      for (const cle of cles) {
        const d = eclat.decales.get(cle) ?? 0;
        const sorte = cle === chaud ? 'chaud' : d ? 'porte' : 'trace';
        const p = pointsParCle.get(cle);
        if (p) {
          // A dot only traced stays dimmed with the others.
          if (sorte === 'trace') continue;
          leves.add(cle);
          surcouche.push(cercleLeve(p, sorte, d));
          continue;
        }
        const t = traces.get(cle);
        if (!t) continue;
        t.noeud.setAttribute('class', t.base + ' ' + sorte);
        if (d) t.noeud.setAttribute('transform', decalage(milieu(t.item), d));
        marques.push(t);
      }
    }
    if (leves.size !== avant.size || [...leves].some((cle) => !avant.has(cle))) dessinerPoints();
    coucheLeves.replaceChildren(...surcouche);
    placerFocal();
    dessin.classList.toggle('eclatee', !!eclat);
    toile.classList.toggle('eclatee', !!eclat);
    carte.classList.toggle('eclatee', !!eclat);
    poserBadges();
    remplirBoite();
  }

  /** The spread badges, and with one pinned, its courses and years lit within the portion. */
  function poserBadges(): void {
    relache = RAD.relache;
    const s = eclat?.tenues.length ? roue.segments.find((x) => x.cle === chaud) : undefined;
    if (!eclat || !s) {
      if (coucheBadges.firstChild) coucheBadges.replaceChildren();
      badgesTenus = [];
      marquerEpingle();
      return;
    }
    const traceurs = roue.segments.filter((x) => eclat!.trace.has(x.cle)).sort((a, b) => b.anneau - a.anneau);
    const placement = disposerBadges(eclat.tenues, s, traceurs, etat.zoom);
    relache = placement.relache;
    const t = theta();
    const focus = (document.activeElement as Element | null)?.getAttribute?.('data-badge');
    coucheBadges.replaceChildren(...placement.badges.map((b, i) => {
      const [x, y] = polaire(b.r, b.a + t);
      const couleur = roue.points.find((p) => p.comp === b.comp && eclat!.decales.has(p.cle))?.couleur ?? '#9aa2ae';
      const titre = b.comp.code + ' · ' + b.comp.libelle;
      return svg('g', { class: 'badge', tabindex: '0', role: 'button', 'aria-label': titre, 'aria-pressed': 'false', 'data-badge': String(i) },
        svg('title', {}, titre),
        svg('rect', { x: f(x - b.largeur / 2), y: f(y - b.hauteur / 2), width: f(b.largeur), height: f(b.hauteur), rx: f(b.hauteur / 2), fill: couleurSure(couleur) }),
        svg('text', { x: f(x), y: f(y), 'text-anchor': 'middle', 'dominant-baseline': 'central', 'font-size': f(10 * (b.hauteur / 19)) }, b.comp.code));
    }));
    badgesTenus = placement.badges.map((b) => b.comp);
    marquerEpingle();
    if (focus) coucheBadges.querySelector<SVGElement>(`[data-badge="${focus}"]`)?.focus();
  }
  function marquerEpingle(): void {
    coucheBadges.querySelectorAll('.badge').forEach((n, i) => {
      const oui = badgesTenus[i] === epingle;
      n.classList.toggle('epingle', oui);
      n.setAttribute('aria-pressed', oui ? 'true' : 'false');
    });
    for (const t of lies) t.noeud.classList.remove('lie');
    lies = [];
    if (!epingle || !eclat) return;
    for (const cle of [eclat.chaud, ...eclat.decales.keys()]) {
      const t = traces.get(cle);
      const s = t?.item;
      if (!t || !s || !s.ec) continue;
      const lien = epingle.ecs.find((l) => l.id === s.ec!.id);
      if (!lien) continue;
      const sems = lien.sems.length ? lien.sems : s.ec.sems;
      if (s.anneau === 2 && !s.sems.some((x) => sems.includes(x))) continue;
      t.noeud.classList.add('lie');
      lies.push(t);
    }
  }

  function basculerEpingle(i: number): void {
    const k = badgesTenus[i];
    if (!k) return;
    epingle = epingle === k ? null : k;
    fige = true;
    marquerEpingle();
    remplirBoite();
  }

  function remplirBoite(): void {
    const cle = epingle ? roue.points.find((p) => p.comp === epingle)?.cle ?? chaud : chaud;
    const { DATA } = c.etat;
    const i = infos(roue, cle, DATA, (a) => anneeCode(DATA, a));
    // The same text again is left alone: replacing it lays the map out again.
    const signature = JSON.stringify([i, fige]);
    if (signature === boiteMontree) return;
    boiteMontree = signature;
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

  // ---- Rotation and zoom.

  function tourner(t: number): void {
    if (!vitesse) return;
    if (!carte.isConnected) { vitesse = 0; return; }
    const dt = Math.min(0.06, dernier ? (t - dernier) / 1000 : 0);
    dernier = t;
    if (!chaud) {
      etat.angle = (etat.angle + vitesse * dt) % 360;
      orienter();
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

  // ---- Events, delegated to the picture: one set for thousands of elements.

  const cleDe = (e: Event) => (e.target as Element | null)?.closest?.('[data-cle]')?.getAttribute('data-cle') ?? null;
  /** The dot at rest under the pointer, found from its place: the canvas under the wheel sees no pointer. */
  function pointSousPointeur(e: MouseEvent): string | null {
    const m = e.target === dessin ? rotor.getScreenCTM() : null;
    const q = m ? new DOMPoint(e.clientX, e.clientY).matrixTransform(m.inverse()) : null;
    // Half a unit more: the painted edge of a disc is smoothed past its radius.
    const cle = q ? pointSous(auRepos, q.x, q.y, RAD.rayonPoint + 0.5)?.cle ?? null : null;
    dessin.classList.toggle('sur-point', cle !== null);
    return cle;
  }
  const cleSous = (e: MouseEvent) => cleDe(e) ?? pointSousPointeur(e);

  dessin.addEventListener('pointerover', (e) => {
    const cle = cleSous(e);
    if (cle && !fige) choisir(cle);
  });
  dessin.addEventListener('focusin', (e) => {
    const cle = cleDe(e);
    if (!cle) return;
    deplacer(cle);
    if (!fige) choisir(cle);
  });
  dessin.addEventListener('click', (e) => {
    const badge = (e.target as Element | null)?.closest?.('[data-badge]');
    if (badge) return basculerEpingle(Number(badge.getAttribute('data-badge')));
    const cle = cleSous(e);
    if (!cle) return;
    deplacer(cle);
    figer(cle);
  });
  dessin.addEventListener('keydown', (e) => {
    const badge = (e.target as Element | null)?.closest?.('[data-badge]');
    if (badge && (e.key === 'Enter' || e.key === ' ')) { e.preventDefault(); return basculerEpingle(Number(badge.getAttribute('data-badge'))); }
    const cle = cleDe(e);
    if (!cle) return;
    if (e.key === 'Enter' || e.key === ' ') { e.preventDefault(); figer(cle); return; }
    const sens = TOUCHES[e.key];
    if (!sens) return;
    e.preventDefault();
    const autre = voisin(roue, cle, sens);
    if (!autre) return;
    deplacer(autre);
    (traces.get(autre)?.noeud ?? (pointsParCle.has(autre) ? focal : null))?.focus();
    // From dot to dot the stand-in keeps the focus, so no focus event tells.
    if (!fige) choisir(autre);
  });

  const versDessin = (e: PointerEvent) => {
    const r = dessin.getBoundingClientRect();
    if (!r.width || !r.height) return null;
    return [cad.x + ((e.clientX - r.left) / r.width) * cad.l, cad.y + ((e.clientY - r.top) / r.height) * cad.h] as const;
  };
  dessin.addEventListener('pointermove', (e) => {
    // Over the dots no element tells a move from one dot to the next.
    const cle = pointSousPointeur(e);
    if (fige) return;
    if (cle) return choisir(cle);
    if (!chaud) return;
    const p = versDessin(e);
    if (!p) return;
    const d = Math.hypot(p[0] - C, p[1] - C);
    if (d > relache + 18 || d < 88) choisir(null);
  });
  dessin.addEventListener('pointerleave', () => { if (!fige) choisir(null); vitesse = 0; });
  carte.addEventListener('keydown', (e) => { if (e.key === 'Escape' && (fige || chaud)) { e.stopPropagation(); relacher(); } });
  dessin.addEventListener('wheel', (e) => {
    if (etroit()) return;
    e.preventDefault();
    etat.zoom = zoomApres(etat.zoom, e.deltaY, e.deltaMode as 0 | 1 | 2);
    cadrer();
  }, { passive: false });

  // Sizes come after layout, before painting: a narrow display shows the whole picture, a zoomed one
  // fits its frame to the display, and the arrows sit where the window shows them.
  if (typeof ResizeObserver === 'function') {
    const observateur = new ResizeObserver((entrees) => {
      for (const e of entrees) {
        if (e.target === carte) largeurCarte = e.contentRect.width;
        else if (e.target === toile) tailleToile = { l: e.contentRect.width, h: e.contentRect.height };
        else taille = { l: e.contentRect.width, h: e.contentRect.height };
      }
      cadrer();
    });
    observateur.observe(carte);
    observateur.observe(dessin);
    observateur.observe(toile);
  }
  return { racine: carte, mettreAJour };
}
