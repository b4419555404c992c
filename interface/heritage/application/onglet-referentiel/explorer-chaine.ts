import { el, svg } from '../commun/dom';
import { sansAccents } from '../../../src/commun/texte';
import { couleurSure } from '../referentiel/couleurs';
import {
  chaine, CH_GEO, CH_KINDS, CH_LBL, hauteurNoeud, lignes, placer, restentEnPlace, sousLigne, type Chaine, type ChKind, type Elements, type Pivot,
} from '../referentiel/chaine';
import { ecCodeAt, ecCodeShort, ecName } from '../referentiel/codes';
import type { FiltreElement } from '../referentiel/exploration';
import { anneeCode } from '../referentiel/nommage';
import type { ContexteReferentiel } from './contexte';

// The linked columns: the pivot column as a turning selector, the others as nodes joined by curves.

export interface EtatChaine { pivot: Pivot | null }

interface Noeud { id: string; code?: string; label: string[]; sous?: string; couleur: string; complet: string }

// Drawn rather than an emoji: the padlock must show whatever fonts the system has.
const cadenas = (ferme: boolean) => svg('svg', { class: 'cadenas', viewBox: '0 0 16 16', width: '12', height: '12', 'aria-hidden': 'true', focusable: 'false' },
  svg('rect', { x: '2.5', y: '7', width: '11', height: '8', rx: '1.5', fill: 'currentColor' }),
  svg('path', { d: ferme ? 'M5 7V5a3 3 0 0 1 6 0v2' : 'M5 7V5a3 3 0 0 1 5.8-1', fill: 'none', stroke: 'currentColor', 'stroke-width': '1.8' }));

function noeud(c: ContexteReferentiel, kind: ChKind, x: Elements[ChKind], semUnique: string | null): Noeud {
  const { DATA } = c.etat;
  switch (kind) {
    case 'comp': { const k = x as Elements['comp']; return { id: k.id, code: k.code, label: lignes(k.libelle, 31, 3), couleur: '#1f4d8f', complet: k.libelle }; }
    case 'sem': { const s = x as Elements['sem']; return { id: s.id, label: ['Semestre ' + s.num], sous: sousLigne('Année ' + s.annee + ' · ' + anneeCode(DATA, s.annee)), couleur: '#9aa2ae', complet: 'Semestre ' + s.num }; }
    case 'ec': {
      const e = x as Elements['ec'];
      const code = semUnique ? ecCodeAt(e, semUnique) || '—' : ecCodeShort(e);
      return { id: e.id, code, label: lignes(ecName(e), 25, 3), couleur: e.couleur, complet: ecName(e) };
    }
    case 'ue': { const u = x as Elements['ue']; return { id: u.id, label: lignes(u.nom, 25, 3), sous: u.code ? sousLigne(u.code) : undefined, couleur: u.couleur, complet: u.nom }; }
    case 'dip': { const d = x as Elements['dip']; const n = d.nom + (d.mention ? ' · mention ' + d.mention : ''); return { id: d.id, label: lignes(n, 30, 2), couleur: '#7c8698', complet: n }; }
  }
}

/** A drawn node, with what was last written to it: a repaint writes only what changed. */
interface Case { racine: HTMLElement; code: HTMLElement | null; label: HTMLElement; sous: HTMLElement | null; style: string; aria: string; montre: boolean }
interface Courbe { g: string; d: string; i: number; trace: string; couleur: string; bande: number }
interface Tete { bouton: HTMLButtonElement; cadenas: SVGSVGElement; compte: HTMLElement; pivot: boolean | null; style: string }

// The height of a band of links drawn as one path, about a window's.
const BANDE = 800;

const ecrire = (n: Element, nom: string, valeur: string) => { if (n.getAttribute(nom) !== valeur) n.setAttribute(nom, valeur); };
const texte = (n: Node, valeur: string) => { if (n.textContent !== valeur) n.textContent = valeur; };

// One map per explorer state, kept across repaints. A node, once drawn, stays in the map and is only
// hidden when its element leaves the columns: the web view keeps its boxes and laid-out text, and a
// pivot change moves and shows them instead of building and laying out hundreds anew.
const cartes = new WeakMap<EtatChaine, (c: ContexteReferentiel, filtre: FiltreElement | null) => HTMLElement>();

export function carteChaine(c: ContexteReferentiel, filtre: FiltreElement | null, etat: EtatChaine): HTMLElement {
  let carte = cartes.get(etat);
  if (!carte) cartes.set(etat, (carte = creerCarte(etat)));
  return carte(c, filtre);
}

function creerCarte(etat: EtatChaine): (c: ContexteReferentiel, filtre: FiltreElement | null) => HTMLElement {
  let c!: ContexteReferentiel;
  let filtreLu: FiltreElement | null = null;
  let ch!: Chaine;
  let pivot!: Pivot;
  let p = 0;
  let noeuds: Noeud[][] = [];
  let liste: Noeud[] = [];
  let courbes: Courbe[] = [];
  let hauteurTenue = 0;
  const cases = new Map<string, Case>();
  let donneesLues: unknown = null;
  const chemins = new Map<string, SVGPathElement>();
  const allumesNoeuds = new Set<Case>();

  const vide = el('p', { class: 'vide-explorateur' }, 'Aucun élément ne correspond au filtre.');
  const cadre = el('div', { class: 'carte-chaine' });
  const traits = svg('svg', { class: 'liens-chaine', 'aria-hidden': 'true' });
  const allumes = svg('g', { class: 'allumes' });
  traits.append(allumes);
  cadre.append(traits);
  const defile = el('div', { class: 'defile-chaine' }, cadre);

  const changerPivot = (kind: ChKind, id: string) => {
    const { DATA } = c.etat;
    if (kind === 'dip' && id !== DATA.activeDiplome) { etat.pivot = { kind: 'dip', id }; c.choisirMention(id); return; }
    etat.pivot = { kind, id };
    const avaitFocus = cadre.contains(document.activeElement);
    // Only the map depends on the pivot: the rest of the pane is left as it is, unless the map must give way.
    const racine = mettreAJour(c, filtreLu);
    if (!racine.isConnected) { c.peindre(); return; }
    // The keyboard follows its node onto the selector when that node went away as the new pivot.
    const actif = document.activeElement;
    if (avaitFocus && (!actif || !cadre.contains(actif) || actif.classList.contains('cachee'))) selecteur.focaliser();
  };

  const tetes: Tete[] = CH_KINDS.map((kind, i) => {
    const compte = el('span', { class: 'compte' });
    const t: Tete = { bouton: null!, cadenas: cadenas(false), compte, pivot: null, style: '' };
    t.bouton = el('button', {
      type: 'button',
      on: {
        click: () => {
          if (i === p) return;
          changerPivot(kind, kind === 'dip' ? c.etat.DATA.activeDiplome : noeuds[i]![0]?.id ?? (ch.listes[kind][0] as { id: string } | undefined)?.id ?? '');
        },
      },
    }, t.cadenas, ' ' + CH_LBL[kind] + ' ', compte);
    return t;
  });

  // Lights a node, everything reachable from it leftwards and rightwards, and those links.
  const eclairer = (i: number | null, id: string | null) => {
    cadre.classList.toggle('chemin', i !== null);
    const lit = new Set<string>();
    const liensAllumes: Courbe[] = [];
    if (i !== null && id !== null) {
      lit.add(i + ':' + id);
      let front = new Set([id]);
      for (let j = i; j < 4; j++) {
        const suivant = new Set<string>();
        for (const k of courbes) if (k.i === j && front.has(k.g)) { suivant.add(k.d); liensAllumes.push(k); lit.add(j + 1 + ':' + k.d); }
        front = suivant;
      }
      front = new Set([id]);
      for (let j = i - 1; j >= 0; j--) {
        const suivant = new Set<string>();
        for (const k of courbes) if (k.i === j && front.has(k.d)) { suivant.add(k.g); liensAllumes.push(k); lit.add(j + ':' + k.g); }
        front = suivant;
      }
    }
    for (const x of allumesNoeuds) if (!lit.has(x.racine.dataset.noeud!)) { x.racine.classList.remove('allume'); allumesNoeuds.delete(x); }
    for (const cle of lit) {
      const x = cases.get(cle);
      if (x && x.montre && !allumesNoeuds.has(x)) { x.racine.classList.add('allume'); allumesNoeuds.add(x); }
    }
    allumes.replaceChildren(...liensAllumes.map((k) => svg('path', { d: k.trace, stroke: k.couleur, fill: 'none' })));
    // A semester shows every course's code for that semester.
    const sem = i === 1 ? id : null;
    ch.colonnes.ec.forEach((e, k) => {
      const code = cases.get('2:' + e.id)?.code;
      if (code) texte(code, sem ? ecCodeAt(e, sem) || '—' : noeuds[2]![k]!.code ?? '');
    });
  };

  // The nodes' events, delegated to the map: one set for hundreds of nodes.
  const noeudDe = (cible: EventTarget | null) => {
    const n = (cible as Element | null)?.closest?.('[data-noeud]');
    if (!n || !cadre.contains(n)) return null;
    const cle = n.getAttribute('data-noeud')!;
    const deux = cle.indexOf(':');
    return { n, i: Number(cle.slice(0, deux)), id: cle.slice(deux + 1) };
  };
  const agir = (x: { i: number; id: string }) => changerPivot(CH_KINDS[x.i]!, x.id);
  cadre.addEventListener('click', (e) => { const x = noeudDe(e.target); if (x) agir(x); });
  cadre.addEventListener('keydown', (e) => {
    const x = noeudDe(e.target);
    if (x && (e.key === 'Enter' || e.key === ' ')) { e.preventDefault(); agir(x); }
  });
  const entrer = (e: Event) => { const x = noeudDe(e.target); if (x) eclairer(x.i, x.id); };
  // Leaving a node for another lights the other; leaving for the background lights nothing.
  const sortir = (e: Event) => {
    const x = noeudDe(e.target);
    if (x && noeudDe((e as FocusEvent | PointerEvent).relatedTarget)?.n !== x.n) eclairer(null, null);
  };
  cadre.addEventListener('pointerover', entrer);
  cadre.addEventListener('pointerout', sortir);
  cadre.addEventListener('focusin', entrer);
  cadre.addEventListener('focusout', sortir);

  const selecteur = creerSelecteur();

  function caseDe(i: number, n: Noeud): Case {
    const cle = i + ':' + n.id;
    let x = cases.get(cle);
    // A node whose lines changed in kind (a unit given a code) is built again.
    if (x && (!!x.code !== (n.code !== undefined) || !!x.sous !== !!n.sous)) { x.racine.remove(); allumesNoeuds.delete(x); x = undefined; }
    if (!x) {
      const code = n.code !== undefined ? el('div', { class: 'code', ...(i === 2 ? { 'data-code-ec': n.id } : {}) }) : null;
      const label = el('div', { class: 'label' });
      const sous = n.sous ? el('div', { class: 'sous' }) : null;
      x = { racine: el('div', { class: 'noeud-chaine', role: 'button', tabindex: '0', 'data-noeud': cle }, code, label, sous), code, label, sous, style: '', aria: '', montre: true };
      cases.set(cle, x);
    }
    return x;
  }

  function mettreAJour(contexte: ContexteReferentiel, filtre: FiltreElement | null): HTMLElement {
    c = contexte;
    filtreLu = filtre;
    const { DATA } = c.etat;
    // Hidden nodes belong to the referential they were drawn from.
    if (DATA !== donneesLues) {
      donneesLues = DATA;
      for (const [cle, x] of cases) if (!x.montre) { x.racine.remove(); cases.delete(cle); }
    }
    ch = chaine(DATA, filtre, etat.pivot);
    if (!ch.pivot) return vide;
    pivot = ch.pivot;
    p = CH_KINDS.indexOf(pivot.kind);
    const semUnique = pivot.kind === 'sem' ? pivot.id : ch.colonnes.sem.length === 1 ? ch.colonnes.sem[0]!.id : null;
    noeuds = CH_KINDS.map((k) => (ch.colonnes[k] as Elements[ChKind][]).map((x) => noeud(c, k, x, semUnique)));
    liste = (ch.listes[pivot.kind] as Elements[ChKind][]).map((x) => noeud(c, pivot.kind, x, semUnique));
    const courant = noeuds[p]![0]!;
    const lignesPivot = lignes(courant.complet, courant.code ? 24 : 31, 99).length;
    const hauteurs = noeuds.map((col, i) => (i === p ? [Math.max(236, 17 * lignesPivot + 12 + 150)] : col.map(hauteurNoeud)));
    const liens = [ch.liens.comp, ch.liens.sem, ch.liens.ec, ch.liens.ue];
    const place = placer(hauteurs, noeuds.map((col) => col.map((n) => n.id)), p, liens);

    // The map keeps its height while the pivot moves, unless it must grow or would leave more than a
    // window of blank: a page that changes length is painted whole again, and the view would jump
    // under the pointer when it shortens.
    const blanc = hauteurTenue - place.hauteur;
    if (blanc < 0 || blanc > (typeof innerHeight === 'number' && innerHeight > 0 ? innerHeight : 800)) hauteurTenue = place.hauteur;
    ecrire(cadre, 'style', `height: ${hauteurTenue}px; width: ${place.largeur}px`);
    ecrire(traits, 'width', String(place.largeur));
    ecrire(traits, 'height', String(hauteurTenue));
    const boiteDe = place.boites.map((col) => new Map(col.map((b) => [b.id, b])));
    const couleurDe = noeuds.map((col) => new Map(col.map((n) => [n.id, n.couleur])));
    courbes = [];
    liens.forEach((paires, i) => {
      for (const [g, d] of paires) {
        const a = boiteDe[i]!.get(g)!;
        const b = boiteDe[i + 1]!.get(d)!;
        const x0 = a.x + a.l;
        const y0 = a.y + a.h / 2;
        const x1 = b.x;
        const y1 = b.y + b.h / 2;
        const mx = (x0 + x1) / 2;
        const couleur = couleurSure(i + 1 === p ? couleurDe[i]!.get(g) : couleurDe[i + 1]!.get(d));
        courbes.push({ g, d, i, trace: `M${x0} ${y0}C${mx} ${y0} ${mx} ${y1} ${x1} ${y1}`, couleur, bande: Math.floor(Math.min(y0, y1) / BANDE) });
      }
    });
    // One path per colour, column pair and band of the map's height: hundreds of links would otherwise
    // each be a node to lay out and paint, and one path down the whole map would be drawn again on
    // every tile of it; a band's path is left out of the tiles it does not cross.
    const parTrait = new Map<string, { couleur: string; traces: string[] }>();
    for (const k of courbes) {
      const cle = k.couleur + ' ' + k.i + ' ' + k.bande;
      const l = parTrait.get(cle);
      if (l) l.traces.push(k.trace); else parTrait.set(cle, { couleur: k.couleur, traces: [k.trace] });
    }
    for (const [cle, chemin] of chemins) if (!parTrait.has(cle)) { chemin.remove(); chemins.delete(cle); }
    for (const [cle, { couleur, traces }] of parTrait) {
      let chemin = chemins.get(cle);
      if (!chemin) {
        chemins.set(cle, (chemin = svg('path', { stroke: couleur, fill: 'none', 'stroke-width': '2' })));
        traits.insertBefore(chemin, allumes);
      }
      ecrire(chemin, 'd', traces.join(''));
    }

    // The wanted children in reading order: each column's head, then its nodes or the selector.
    const voulus: Element[] = [traits];
    const gardes = new Set<Case>();
    CH_KINDS.forEach((kind, i) => {
      const estPivot = i === p;
      const t = tetes[i]!;
      if (t.pivot !== estPivot) {
        t.pivot = estPivot;
        t.bouton.className = 'tete-colonne' + (estPivot ? ' verrouillee' : '');
        t.bouton.title = estPivot ? 'Colonne verrouillée' : 'Verrouiller cette colonne';
        t.bouton.setAttribute('aria-pressed', estPivot ? 'true' : 'false');
        const neuf = cadenas(estPivot);
        t.cadenas.replaceWith(neuf);
        t.cadenas = neuf;
      }
      ecrire(t.bouton, 'style', `left: ${place.xs[i]!}px; width: ${estPivot ? CH_GEO.largeurPivot : CH_GEO.largeur}px`);
      texte(t.compte, String(estPivot ? liste.length : noeuds[i]!.length));
      voulus.push(t.bouton);
      if (estPivot) { voulus.push(selecteur.placer(place.boites[i]![0]!)); return; }
      noeuds[i]!.forEach((n, k) => {
        const b = place.boites[i]![k]!;
        const x = caseDe(i, n);
        const style = `left: ${b.x}px; top: ${b.y}px; width: ${b.l}px; height: ${b.h}px; --couleur: ${couleurSure(n.couleur)}`;
        if (x.style !== style) { x.racine.setAttribute('style', style); x.style = style; }
        const aria = CH_LBL[kind] + ' : ' + (n.code ? n.code + ' ' : '') + n.complet;
        if (x.aria !== aria) { x.racine.setAttribute('aria-label', aria); x.aria = aria; }
        if (x.code) texte(x.code, n.code ?? '');
        texte(x.label, n.label.join('\n'));
        if (x.sous) texte(x.sous, n.sous ?? '');
        if (!x.montre) { x.racine.classList.remove('cachee'); x.montre = true; }
        gardes.add(x);
        voulus.push(x.racine);
      });
    });
    // Nodes that left are hidden where they stand (the map clips them): going back to a semester
    // shows its hundred competencies again without the web view building their boxes anew.
    for (const x of cases.values()) {
      if (gardes.has(x) || !x.montre) continue;
      x.racine.classList.add('cachee');
      x.montre = false;
    }
    // Keyboard order is the order of the children. A moved node is built again by the web view, so
    // only those out of order move; hidden nodes stay wherever they are, out of the keyboard's way.
    const rang = new Map<Element, number>();
    for (const n of cadre.children) rang.set(n, rang.size);
    const reste = restentEnPlace(voulus.map((n) => rang.get(n) ?? -1));
    for (let j = voulus.length - 1; j >= 0; j--) if (!reste[j]) cadre.insertBefore(voulus[j]!, voulus[j + 1] ?? null);
    eclairer(null, null);
    return defile;
  }

  function creerSelecteur() {
    let index = 0;
    let parcours = false;
    let filtreTexte = '';
    let cumul = 0;
    let dernierPas = 0;
    const boite = el('div', {
      class: 'selecteur-pivot', tabindex: '0', role: 'listbox',
      title: 'Molette ou flèches pour parcourir · clic ou Entrée pour sélectionner · tape du texte pour filtrer',
    });
    const filtres = () => (filtreTexte ? liste.filter((n) => sansAccents((n.code ?? '') + ' ' + n.complet).includes(sansAccents(filtreTexte))) : liste);
    const indexPivot = () => Math.max(0, liste.findIndex((n) => n.id === pivot.id));
    const choisir = () => {
      const n = filtres()[index];
      if (!n) return;
      if (n.id === pivot.id) { parcours = false; filtreTexte = ''; index = liste.indexOf(n); dessiner(); return; }
      changerPivot(pivot.kind, n.id);
    };
    const dessiner = () => {
      const l = filtres();
      index = Math.min(Math.max(0, index), Math.max(0, l.length - 1));
      const focal = l[index];
      const visibles = parcours || filtreTexte ? l.map((n, k) => ({ n, pas: k - index })).filter((v) => Math.abs(v.pas) <= 6) : focal ? [{ n: focal, pas: 0 }] : [];
      const aide = filtreTexte ? 'filtre : ' + filtreTexte + (l.length ? ' · Entrée pour choisir' : ' · rien') : parcours ? 'clic ou Entrée pour choisir' : 'molette ou flèches pour en changer';
      boite.replaceChildren(
        el('div', { class: 'tambour' }, ...visibles.map(({ n, pas }) => {
          const angle = (pas * 14 * Math.PI) / 180;
          const echelle = (700 - 110 * Math.cos(angle)) / 700;
          const complet = pas === 0 && !parcours && !filtreTexte;
          return el('div', {
            class: 'option-pivot' + (pas === 0 ? ' focale' : ''), role: 'option', 'aria-selected': pas === 0 ? 'true' : 'false',
            style: `transform: translateY(${(110 * Math.sin(angle)).toFixed(1)}px) scale(${echelle.toFixed(3)}); opacity: ${(1 - Math.abs(pas) / 7.1).toFixed(2)}; --couleur: ${couleurSure(n.couleur)}`,
            on: { click: () => { index = l.indexOf(n); choisir(); } },
          }, n.code ? el('strong', {}, n.code + ' ') : null, complet ? n.complet : n.label[0] ?? '');
        })),
        el('div', { class: 'aide-pivot' }, aide),
      );
    };
    const bouger = (d: number) => { parcours = true; index += d; dessiner(); };
    boite.addEventListener('keydown', (e) => {
      const k = e.key;
      const pas: Record<string, number> = { ArrowDown: 1, ArrowRight: 1, ArrowUp: -1, ArrowLeft: -1, PageDown: 5, PageUp: -5 };
      if (k in pas) { e.preventDefault(); bouger(pas[k]!); }
      else if (k === 'Enter') { e.preventDefault(); choisir(); }
      else if (k === 'Escape') { e.stopPropagation(); parcours = false; filtreTexte = ''; index = indexPivot(); dessiner(); }
      else if (k === 'Backspace') { e.preventDefault(); filtreTexte = filtreTexte.slice(0, -1); index = 0; dessiner(); }
      else if (k.length === 1 && !e.ctrlKey && !e.metaKey && !e.altKey) { e.preventDefault(); filtreTexte += k; parcours = true; index = 0; dessiner(); }
    });
    boite.addEventListener('wheel', (e) => {
      e.preventDefault();
      cumul = Math.max(-120, Math.min(120, cumul + e.deltaY * (e.deltaMode === 1 ? 16 : e.deltaMode === 2 ? 100 : 1)));
      if (Math.abs(cumul) >= 40 && e.timeStamp - dernierPas >= 90) { bouger(Math.sign(cumul)); cumul = 0; dernierPas = e.timeStamp; }
    }, { passive: false });
    boite.addEventListener('pointerenter', () => boite.focus({ preventScroll: true }));
    const lacher = () => { if (parcours || filtreTexte) { parcours = false; filtreTexte = ''; index = indexPivot(); dessiner(); } };
    boite.addEventListener('pointerleave', lacher);
    boite.addEventListener('blur', lacher);
    // Kept across pivot changes, so the keyboard stays on it; each repaint starts it afresh on the pivot.
    return {
      focaliser: () => boite.focus({ preventScroll: true }),
      placer(b: { x: number; y: number; l: number; h: number }): HTMLElement {
        parcours = false;
        filtreTexte = '';
        index = indexPivot();
        ecrire(boite, 'aria-label', CH_LBL[pivot.kind] + ' verrouillée');
        ecrire(boite, 'style', `left: ${b.x}px; top: ${b.y}px; width: ${b.l}px; height: ${b.h}px`);
        dessiner();
        return boite;
      },
    };
  }

  return mettreAJour;
}
