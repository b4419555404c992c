import { anneeOf, ecCodeAt, ecName, ecNum, SEMS, semsOfAnnee, trierParNum } from './codes';
import { filtComps, groupesEc, type FiltreElement } from './exploration';
import type { Donnees, VueComp, VueEc, VueUe } from './types';

// Geometry of the wheel, in drawing units of a 760 square centred on (380, 380). Angles start at the
// top and grow clockwise.

export const RAD = {
  cote: 760, centre: 380, marge: 100, moyeu: 84,
  anneaux: [[90, 186], [192, 274], [280, 324]] as const,
  points: 338, rayonPoint: 5.2,
  eclatement: [9, 17, 25, 33] as const,
  fleches: 505, ecart: 0.014, relache: 380,
  zoomMin: 1, zoomMax: 1.65,
};
const DEBUT = -Math.PI / 2;
const TOUR = 2 * Math.PI;

export type Anneau = 0 | 1 | 2 | 3;
export interface Segment {
  cle: string; anneau: Anneau; a0: number; a1: number; couleur: string;
  ue: VueUe | null; ec: VueEc | null; annee: number | null; sems: string[]; label: string[];
}
export interface Point { cle: string; anneau: 3; a: number; r: number; couleur: string; comp: VueComp; ec: VueEc; ue: VueUe | null }
export interface Roue { segments: Segment[]; points: Point[]; moyeu: string[] }

export const milieu = (s: { a0: number; a1: number }) => (s.a0 + s.a1) / 2;

/** Characters per line from the width; words cut with "…" when longer than a line or beyond the last line. */
export function ajuster(texte: string, largeur: number, taille: number, interligne: number, maxLignes?: number): string[] {
  const parLigne = Math.max(3, Math.round(largeur / (taille * 0.55)));
  const lignesMax = maxLignes ?? Math.max(1, Math.floor(largeur / interligne));
  const couper = (m: string) => m.slice(0, parLigne - 1) + '…';
  const lignes: string[] = [];
  for (const brut of texte.split(/\s+/).filter(Boolean)) {
    const mot = brut.length > parLigne ? couper(brut) : brut;
    const derniere = lignes.at(-1);
    if (derniere !== undefined && derniere.length + 1 + mot.length <= parLigne) lignes[lignes.length - 1] = derniere + ' ' + mot;
    else lignes.push(mot);
  }
  if (lignes.length > lignesMax) {
    const gardees = lignes.slice(0, lignesMax);
    gardees[lignesMax - 1] = couper(gardees[lignesMax - 1]!);
    return gardees;
  }
  return lignes;
}

/** The diploma name on at most 3 lines of 14 characters, long words broken with "-", then the mention. */
export function lignesMoyeu(nom: string, mention: string): string[] {
  const lignes: string[] = [];
  for (let mot of nom.split(/\s+/).filter(Boolean)) {
    while (mot.length > 14) {
      lignes.push(mot.slice(0, 13) + '-');
      mot = mot.slice(13);
    }
    const d = lignes.at(-1);
    if (d !== undefined && !d.endsWith('-') && d.length + 1 + mot.length <= 14) lignes[lignes.length - 1] = d + ' ' + mot;
    else lignes.push(mot);
  }
  const gardees = lignes.slice(0, 3);
  return mention ? [...gardees, 'mention ' + mention] : gardees;
}

const sansUe = (nom: string) => nom.replace(/^\s*UE\s+/i, '');

export function disposerRoue(vue: Pick<Donnees, 'ues' | 'ecs' | 'blocs' | 'competences'>, filtre: FiltreElement | null, nomMoyeu: string, mention: string): Roue {
  const segments = disposerSegments(vue, filtre);
  return { segments, points: disposerPoints(vue, filtre, segments), moyeu: lignesMoyeu(nomMoyeu, mention) };
}

/** The three rings: only a unit or course filter changes them. */
export function disposerSegments(vue: Pick<Donnees, 'ues' | 'ecs'>, filtre: FiltreElement | null): Segment[] {
  const groupes = groupesEc(vue, filtre);
  const total = groupes.reduce((n, g) => n + Math.max(1, g.ecs.length), 0);
  const G = RAD.ecart;
  const segments: Segment[] = [];
  let a = DEBUT;
  for (const g of groupes) {
    const part = (TOUR * Math.max(1, g.ecs.length)) / total;
    const u0 = a + G / 2;
    const u1 = a + part - G / 2;
    a += part;
    const [ri, re] = RAD.anneaux[0];
    const largeurUe = Math.min((u1 - u0) * ((ri + re) / 2), re - ri) - 10;
    segments.push({ cle: 'u:' + (g.ue?.id ?? '-'), anneau: 0, a0: u0, a1: u1, couleur: g.couleur, ue: g.ue, ec: null, annee: null, sems: [], label: ajuster(sansUe(g.nom), largeurUe, 10, 11) });
    const pas = (u1 - u0) / g.ecs.length;
    g.ecs.forEach((ec, i) => {
      const c0 = u0 + i * pas + G / 3;
      const c1 = u0 + (i + 1) * pas - G / 3;
      const couleur = /^#[0-9a-fA-F]{6}$/.test(ec.couleur) ? ec.couleur : g.couleur;
      const [ci, ce] = RAD.anneaux[1];
      segments.push({ cle: 'e:' + ec.id, anneau: 1, a0: c0, a1: c1, couleur, ue: g.ue, ec, annee: null, sems: ec.sems, label: ajuster(ec.nom.trim(), (c1 - c0) * ((ci + ce) / 2) - 3, 9, 9.5, 4) });
      segments.push(...partsAnnees(ec, g.ue, c0, c1, couleur));
    });
  }
  return segments;
}

/** The competencies' dots over the courses of `segments`, laid out by `disposerSegments`. */
export function disposerPoints(vue: Pick<Donnees, 'competences'>, filtre: FiltreElement | null, segments: readonly Segment[]): Point[] {
  const comps = filtComps(vue, filtre?.kind === 'bloc' || filtre?.kind === 'comp' ? filtre : null);
  // Each course's competencies in one pass, in the competencies' order.
  const compsDe = new Map<string, VueComp[]>();
  for (const k of comps)
    for (const id of new Set(k.ecs.map((l) => l.id))) {
      const liste = compsDe.get(id);
      if (liste) liste.push(k);
      else compsDe.set(id, [k]);
    }
  const points: Point[] = [];
  for (const s of segments) {
    if (s.anneau !== 1) continue;
    const ec = s.ec!;
    const liees = compsDe.get(ec.id) ?? [];
    liees.forEach((comp, j) => points.push({
      cle: 'p:' + ec.id + ':' + comp.id, anneau: 3, a: s.a0 + ((j + 0.5) / liees.length) * (s.a1 - s.a0), r: RAD.points + 10 * (j % 3), couleur: s.couleur, comp, ec, ue: s.ue,
    }));
  }
  return points;
}

function partsAnnees(ec: VueEc, ue: VueUe | null, c0: number, c1: number, couleur: string): Segment[] {
  const base = { anneau: 2 as const, couleur, ue, ec };
  const sems = SEMS.filter((s) => ec.sems.includes(s));
  if (!sems.length) return [{ ...base, cle: 'a:' + ec.id + ':-', a0: c0, a1: c1, annee: null, sems: [], label: ['—'] }];
  const fente = (c1 - c0) / sems.length;
  const annees = [...new Set(sems.map(anneeOf))];
  const retrait = annees.length > 1 ? RAD.ecart / 5 : 0;
  return annees.map((an) => {
    const premiers = sems.map((s, i) => (anneeOf(s) === an ? i : -1)).filter((i) => i >= 0);
    const a0 = c0 + premiers[0]! * fente + retrait;
    const a1 = c0 + (premiers.at(-1)! + 1) * fente - retrait;
    const arc = (a1 - a0) * ((RAD.anneaux[2][0] + RAD.anneaux[2][1]) / 2);
    const long = 'Année ' + an;
    return { ...base, cle: 'a:' + ec.id + ':' + an, a0, a1, annee: an, sems: sems.filter((s) => anneeOf(s) === an), label: [long.length * 4.6 <= arc - 4 ? long : 'A' + an] };
  });
}

const contient = (s: { a0: number; a1: number }, a: number) => a >= s.a0 && a <= s.a1;

/** The dot under a place of the unturned drawing: the nearest one whose disc holds it, or null. */
export function pointSous<P extends Pick<Point, 'a' | 'r'>>(points: readonly P[], x: number, y: number, rayon: number = RAD.rayonPoint): P | null {
  let meilleur: P | null = null;
  let d2 = rayon * rayon;
  for (const p of points) {
    const dx = RAD.centre + p.r * Math.cos(p.a) - x;
    const dy = RAD.centre + p.r * Math.sin(p.a) - y;
    const d = dx * dx + dy * dy;
    if (d <= d2) { d2 = d; meilleur = p; }
  }
  return meilleur;
}

export interface Eclatement { chaud: string; decales: Map<string, number>; trace: Set<string>; tenues: VueComp[] }

/** What moves out, what is lit as its trail, and the competencies the exploded portion holds. */
export function eclater(roue: Roue, cle: string, vue: Pick<Donnees, 'competences'>, filtre: FiltreElement | null): Eclatement | null {
  const comps = filtComps(vue, filtre?.kind === 'bloc' || filtre?.kind === 'comp' ? filtre : null);
  const point = roue.points.find((p) => p.cle === cle);
  if (point) {
    const trace = new Set<string>();
    for (const l of point.comp.ecs) {
      const ec = roue.segments.find((s) => s.ec?.id === l.id && s.anneau === 1);
      if (!ec) continue;
      trace.add(ec.cle);
      trace.add(roue.segments.find((s) => s.anneau === 0 && s.ue === ec.ue)!.cle);
      const sems = l.sems.length ? l.sems : ec.sems;
      for (const s of roue.segments) if (s.anneau === 2 && s.ec === ec.ec && s.sems.some((x) => sems.includes(x))) trace.add(s.cle);
    }
    return { chaud: cle, decales: new Map([[cle, RAD.eclatement[3]]]), trace, tenues: [] };
  }
  const chaud = roue.segments.find((s) => s.cle === cle);
  if (!chaud) return null;
  const m = milieu(chaud);
  const decales = new Map<string, number>([[cle, RAD.eclatement[chaud.anneau]]]);
  const trace = new Set<string>();
  for (const s of roue.segments) {
    if (s.anneau > chaud.anneau && contient(chaud, milieu(s))) decales.set(s.cle, RAD.eclatement[s.anneau]);
    if (s.anneau < chaud.anneau && contient(s, m)) trace.add(s.cle);
  }
  for (const p of roue.points) if (contient(chaud, p.a)) decales.set(p.cle, RAD.eclatement[3]);
  // Held: linked to a course of the portion; a year part counts only the links of its year.
  const portion = roue.segments.filter((s) => s.anneau === 2 && (s.cle === cle || decales.has(s.cle)));
  const offsets = new Map<VueComp, number[]>();
  for (const k of comps) {
    for (const part of portion) {
      const lien = k.ecs.find((l) => l.id === part.ec!.id);
      if (!lien) continue;
      const sems = lien.sems.length ? lien.sems : part.ec!.sems;
      if (part.annee !== null && !sems.some((s) => anneeOf(s) === part.annee && part.sems.includes(s))) continue;
      const liste = offsets.get(k) ?? [];
      liste.push(Math.abs(milieu(part) - m));
      offsets.set(k, liste);
    }
  }
  const moyenne = (l: number[]) => l.reduce((x, y) => x + y, 0) / l.length;
  const tenues = [...offsets.keys()]
    .map((k, i) => ({ k, i, o: moyenne(offsets.get(k)!) }))
    .sort((a, b) => a.o - b.o || (Number(a.k.bloc) || 0) - (Number(b.k.bloc) || 0) || ecNum(a.k.code) - ecNum(b.k.code) || a.i - b.i)
    .map((x) => x.k);
  return { chaud: cle, decales, trace, tenues };
}

export interface Badge { comp: VueComp; a: number; r: number; largeur: number; hauteur: number }

/** Badges in rows and columns around the portion's mid-angle, widened to the trail, then shrunk. */
export function disposerBadges(tenues: readonly VueComp[], portion: { a0: number; a1: number }, traces: readonly { a0: number; a1: number }[], zoom: number): { badges: Badge[]; relache: number } {
  const n = tenues.length;
  if (!n) return { badges: [], relache: RAD.relache };
  const lignes = Math.min(3, n);
  const colonnes = Math.ceil(n / lignes);
  const m = milieu(portion);
  const s0 = 1 / (1 + 0.45 * (zoom - 1));
  const plusLong = Math.max(...tenues.map((k) => k.code.length));
  const essai = (s: number) => {
    const w = (plusLong * 6.6 + 12) * s;
    const h = 19 * s;
    const tang = w * Math.abs(Math.sin(m)) + h * Math.abs(Math.cos(m)) + 4 * s;
    const rad = w * Math.abs(Math.cos(m)) + h * Math.abs(Math.sin(m)) + 3 * s;
    const r0 = RAD.anneaux[2][1] + RAD.eclatement[2] + 16 + rad / 2;
    return { w, h, tang, rad, r0, angle: (colonnes * tang) / r0 };
  };
  const permis = [portion, ...traces].map((x) => x.a1 - x.a0);
  let s = s0;
  let g = essai(s);
  const admis = (ang: number) => permis.some((p) => ang <= p + 1e-9);
  while (!admis(g.angle) && s > 0.62 * s0) {
    s = Math.max(0.62 * s0, s * 0.95);
    g = essai(s);
  }
  const badges = tenues.map((comp, i) => {
    const col = Math.floor(i / lignes);
    const ligne = i % lignes;
    const r = g.r0 + ligne * g.rad;
    return { comp, a: m + ((col - (colonnes - 1) / 2) * g.tang) / g.r0, r, largeur: g.w, hauteur: g.h };
  });
  return { badges, relache: g.r0 + (lignes - 1) * g.rad + g.rad / 2 + 6 };
}

/**
 * The visible part of the picture for a zoom: the whole picture at 1, the lower-right quarter at the
 * maximum. `rapport` is the display's width over its height: a zoomed view widens to it, keeping its
 * height, centred on the square and kept within the picture (centred on the hub when wider still).
 */
export function cadreZoom(zoom: number, entier = false, rapport = 1): Cadre {
  const z = entier ? 1 : Math.min(RAD.zoomMax, Math.max(RAD.zoomMin, zoom));
  const t = (z - 1) / 0.65;
  const o = -RAD.marge + t * (RAD.centre - 98 + RAD.marge);
  const h = 960 / z;
  const l = h * Math.max(1, entier || z === 1 ? 1 : rapport);
  const gauche = -RAD.marge;
  const droite = RAD.cote + RAD.marge;
  const x = l >= droite - gauche ? RAD.centre - l / 2
    : Math.min(Math.max(droite, o + h) - l, Math.max(Math.min(gauche, o), o - (l - h) / 2));
  return { x, y: o, l, h };
}
export interface Cadre { x: number; y: number; l: number; h: number }

/**
 * How a frame shows in a box of the given size: whole, as large as fits and centred, as a picture's
 * view box does. A point (x, y) of the frame lands at (x * echelle + dx, y * echelle + dy).
 */
export function miseAEchelle(cad: Cadre, largeur: number, hauteur: number): { echelle: number; dx: number; dy: number } {
  const echelle = Math.min(largeur / cad.l, hauteur / cad.h);
  return { echelle, dx: (largeur - cad.l * echelle) / 2 - cad.x * echelle, dy: (hauteur - cad.h * echelle) / 2 - cad.y * echelle };
}

export type Sens = 'suivant' | 'precedent' | 'dehors' | 'dedans' | 'premier' | 'dernier';

/**
 * Keyboard moves over the wheel: along a ring clockwise or back (wrapping), outwards to the first
 * element within the current one's angle, inwards to the element holding its middle.
 */
export function voisin(roue: Roue, cle: string, sens: Sens): string | null {
  const anneaux: (Segment | Point)[][] = [[], [], [], roue.points];
  for (const s of roue.segments) anneaux[s.anneau]!.push(s);
  const tout = [...roue.segments, ...roue.points];
  const ici = tout.find((x) => x.cle === cle);
  if (!ici) return null;
  const anneau = anneaux[ici.anneau]!;
  const i = anneau.indexOf(ici);
  const angle = (x: Segment | Point) => ('a0' in x ? milieu(x) : x.a);
  switch (sens) {
    case 'suivant': return anneau[(i + 1) % anneau.length]!.cle;
    case 'precedent': return anneau[(i - 1 + anneau.length) % anneau.length]!.cle;
    case 'premier': return anneau[0]!.cle;
    case 'dernier': return anneau.at(-1)!.cle;
    case 'dehors': {
      if (!('a0' in ici)) return null;
      return anneaux[ici.anneau + 1]!.find((x) => contient(ici, angle(x)))?.cle ?? null;
    }
    case 'dedans': {
      const a = angle(ici);
      // A dot may fall in the gap between two year parts: its course holds it then.
      for (let r = ici.anneau - 1; r >= 0; r--) {
        const s = (anneaux[r] as Segment[]).find((x) => contient(x, a));
        if (s) return s.cle;
      }
      return null;
    }
  }
}

/** One wheel step: lines count 16 pixels, pages 100. */
export function zoomApres(zoom: number, deltaY: number, mode: 0 | 1 | 2): number {
  const px = deltaY * (mode === 1 ? 16 : mode === 2 ? 100 : 1);
  return Math.min(RAD.zoomMax, Math.max(RAD.zoomMin, zoom * Math.exp(-0.0015 * px)));
}

export interface Infos { haut: string; sorte: string; titre: string; texte: string; bas: string; pastilles: string[]; couleur: string }

const compter = (n: number, un: string, plusieurs: string) => n + ' ' + (n >= 2 ? plusieurs : un);

/** The information box for a segment or dot (or none). */
export function infos(roue: Roue, cle: string | null, vue: Pick<Donnees, 'competences' | 'blocs'>, anneeCode: (a: number) => string): Infos {
  const vide = { haut: '', sorte: 'Carte du référentiel', titre: '', texte: '', bas: 'Survole pour éclater une portion, clique pour la figer.', pastilles: [], couleur: '#9aa2ae' };
  const comps = vue.competences ?? [];
  const point = roue.points.find((p) => p.cle === cle);
  if (point) {
    const k = point.comp;
    const bloc = (vue.blocs ?? []).find((b) => b.num === k.bloc);
    const ecs = roue.segments.filter((s) => s.anneau === 1 && k.ecs.some((l) => l.id === s.ec!.id)).map((s) => s.ec!);
    return {
      haut: 'Bloc ' + k.bloc + (bloc?.nom ? ' · ' + bloc.nom : ''), sorte: 'Compétence', titre: k.code, texte: k.libelle,
      bas: compter(ecs.length, 'EC rattaché', 'EC rattachés'), pastilles: ecs.map(codeCourt), couleur: point.couleur,
    };
  }
  const s = roue.segments.find((x) => x.cle === cle);
  if (!s) return vide;
  const ueNom = sansUe(s.ue?.nom ?? 'Sans UE');
  const ueCode = (s.ue?.code ?? '').trim();
  const lies = (ids: string[]) => comps.filter((k) => k.ecs.some((l) => ids.includes(l.id)));
  const codesAnnees = (ec: VueEc, sauf: number | null) =>
    [1, 2, 3].filter((a) => a !== sauf && ec.codes[String(a)]?.trim()).map((a) => anneeCode(a) + ' : ' + ec.codes[String(a)]!.trim()).join('  ·  ');
  if (s.anneau === 0) {
    const ecs = roue.segments.filter((x) => x.anneau === 1 && x.ue === s.ue).map((x) => x.ec!.id);
    const n = lies(ecs).length;
    return { ...vide, haut: ueCode, sorte: "Unité d'enseignement", titre: ueNom, bas: compter(ecs.length, 'enseignement', 'enseignements') + ' · ' + compter(n, 'compétence', 'compétences'), couleur: s.couleur };
  }
  const ec = s.ec!;
  const haut = [ueCode, ueNom].filter(Boolean).join(' · ');
  if (s.anneau === 1) {
    return { ...vide, haut, sorte: 'Enseignement constitutif', titre: ecName(ec), texte: codesAnnees(ec, null), bas: ec.sems.join(' ') + ' · ' + compter(lies([ec.id]).length, 'compétence', 'compétences'), couleur: s.couleur };
  }
  const an = s.annee;
  const evaluees = an === null ? 0 : comps.filter((k) => k.ecs.some((l) => l.id === ec.id && (l.sems.length ? l.sems : ec.sems).some((x) => anneeOf(x) === an))).length;
  return {
    ...vide, haut,
    sorte: an === null ? 'Enseignement constitutif' : 'Année ' + an + ' · ' + anneeCode(an) + ' · ' + s.sems.join(' '),
    titre: (an === null ? 'code à renseigner' : ecCodeAt(ec, semsOfAnnee(an)[0]!) || 'code à renseigner') + ' · ' + ecName(ec),
    texte: codesAnnees(ec, an), bas: compter(evaluees, 'compétence évaluée', 'compétences évaluées'), couleur: s.couleur,
  };
}

const codeCourt = (ec: VueEc) => trierParNum(Object.values(ec.codes).filter((c) => c.trim()), (c) => c)[0]?.trim() || ecName(ec);

/** Where a rotation arrow sits on its circle, in the visible part of the picture. */
export function placerFleche(haut: boolean, cadre: Cadre, bord: number): number {
  const [de, a, cout] = haut
    ? [-Math.PI / 2, 0.3 * Math.PI, (t: number) => Math.sin(t) + 0.15 * Math.abs(t + 0.43 * Math.PI)]
    : [0.3 * Math.PI, 1.25 * Math.PI, (t: number) => Math.cos(t) + 0.15 * Math.abs(t - 0.83 * Math.PI)];
  let meilleur = haut ? de : a;
  let min = Infinity;
  for (let t = de; t <= a + 1e-9; t += 0.01) {
    const x = RAD.centre + RAD.fleches * Math.cos(t);
    const y = RAD.centre + RAD.fleches * Math.sin(t);
    const dedans = x >= cadre.x + bord && x <= cadre.x + cadre.l - bord && y >= cadre.y + bord && y <= cadre.y + cadre.h - bord;
    if (dedans && cout(t) < min) { min = cout(t); meilleur = t; }
  }
  return meilleur;
}
