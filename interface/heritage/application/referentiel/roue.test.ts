import { describe, expect, it } from 'vitest';
import { ajuster, cadreZoom, miseAEchelle, disposerBadges, disposerPoints, disposerRoue, disposerSegments, eclater, infos, lignesMoyeu, milieu, pointSous, RAD, voisin } from './roue';
import type { Donnees, VueComp, VueEc } from './types';

const ec = (id: string, sems: string[], codes: Record<string, string> = {}, ueId = 'u1'): VueEc =>
  ({ id, nom: 'Cours ' + id, couleur: '#112233', ueId, sems, ects: '', codes });
const comp = (id: string, bloc: string, liens: [string, string[]][]): VueComp =>
  ({ id, code: 'C' + bloc + '.' + id, libelle: 'Compétence ' + id, bloc, ecs: liens.map(([i, sems]) => ({ id: i, sems })), ecIds: liens.map(([i]) => i), diplomeId: 'd' });
const G = RAD.ecart;
const proche = (x: number, y: number) => expect(x).toBeCloseTo(y, 9);

// One unit of three courses; e1 runs S1, S2 and S5 with codes for years 1 and 3.
const vue: Pick<Donnees, 'ues' | 'ecs' | 'blocs' | 'competences'> = {
  ues: [{ id: 'u1', nom: 'UE Ateliers', code: 'UE 1', couleur: '#445566', sems: [], diplomeId: 'd' }],
  ecs: [ec('e1', ['S1', 'S2', 'S5'], { '1': 'EC 1', '3': 'EC 7' }), ec('e2', ['S3']), ec('e3', []), ec('e9', ['S1'], {}, 'ailleurs')],
  blocs: [{ id: 'b1', num: '1', nom: 'Créer', diplomeId: 'd' }],
  competences: [comp('1', '1', [['e1', ['S1']]]), comp('2', '2', [['e1', ['S5']]]), comp('3', '1', [['e1', []], ['e2', []]])],
};

describe('wheel layout', () => {
  const roue = disposerRoue(vue, { kind: 'ue', value: 'UE Ateliers' }, 'DN MADE', 'Objet');
  const seg = (cle: string) => roue.segments.find((s) => s.cle === cle)!;

  it('gives one unit almost the full turn and its three courses equal shares; no "Sans UE" under a unit filter', () => {
    expect(roue.segments.filter((s) => s.anneau === 0).map((s) => s.cle)).toEqual(['u:u1']);
    proche(seg('u:u1').a0, -Math.PI / 2 + G / 2);
    proche(seg('u:u1').a1, (3 * Math.PI) / 2 - G / 2);
    const pas = (2 * Math.PI - G) / 3;
    for (const [i, id] of ['e1', 'e2', 'e3'].entries()) {
      proche(seg('e:' + id).a0, -Math.PI / 2 + G / 2 + i * pas + G / 3);
      proche(seg('e:' + id).a1 - seg('e:' + id).a0, pas - (2 * G) / 3);
    }
    expect(disposerRoue(vue, null, 'DN', '').segments.filter((s) => s.anneau === 0).map((s) => s.cle)).toEqual(['u:u1', 'u:-']);
  });

  it('splits a course running S1, S2 and S5 into years 1 (two slots) and 3 (one slot)', () => {
    const e1 = seg('e:e1');
    const fente = (e1.a1 - e1.a0) / 3;
    proche(seg('a:e1:1').a0, e1.a0 + G / 5);
    proche(seg('a:e1:1').a1, e1.a0 + 2 * fente - G / 5);
    proche(seg('a:e1:3').a0, e1.a0 + 2 * fente + G / 5);
    expect(seg('a:e1:1').label).toEqual(['Année 1']);
    expect(seg('a:e3:-').label).toEqual(['—']);
    expect(roue.segments.some((s) => s.cle === 'a:e1:2')).toBe(false);
  });

  it('keeps the rings under a block or competency filter, which changes only the dots', () => {
    const tout = disposerRoue(vue, null, 'DN', '');
    for (const f of [{ kind: 'bloc', value: '1' }, { kind: 'comp', value: 'C2.2' }] as const) {
      const filtree = disposerRoue(vue, f, 'DN', '');
      expect(disposerSegments(vue, f)).toEqual(tout.segments);
      expect(filtree.points.length).toBeLessThan(tout.points.length);
      expect(disposerPoints(vue, f, tout.segments)).toEqual(filtree.points);
    }
  });

  it('places dots evenly over the course on three alternating radii', () => {
    const points = roue.points.filter((p) => p.ec.id === 'e1');
    const e1 = seg('e:e1');
    expect(points.map((p) => p.r)).toEqual([338, 348, 358]);
    proche(points[1]!.a, e1.a0 + (1.5 / 3) * (e1.a1 - e1.a0));
  });

  it('spreads every competency of an exploded unit, and only those of its year for a year part', () => {
    const codes = (cle: string) => eclater(roue, cle, vue, null)!.tenues.map((k) => k.code).sort();
    expect(codes('u:u1')).toEqual(['C1.1', 'C1.3', 'C2.2']);
    expect(codes('a:e1:3')).toEqual(['C1.3', 'C2.2']);
    expect(codes('a:e1:1')).toEqual(['C1.1', 'C1.3']);
    const e = eclater(roue, 'e:e1', vue, null)!;
    expect(e.decales.get('e:e1')).toBe(17);
    expect(e.decales.get('a:e1:3')).toBe(25);
    expect(e.decales.has('e:e2')).toBe(false);
    expect([...e.trace]).toEqual(['u:u1']);
  });

  it('moves the keyboard along a ring, outwards into an element and back inwards', () => {
    const table: [string, Parameters<typeof voisin>[2], string | null][] = [
      ['e:e3', 'suivant', 'e:e1'], ['e:e1', 'precedent', 'e:e3'], ['a:e1:3', 'premier', 'a:e1:1'],
      ['u:u1', 'dehors', 'e:e1'], ['e:e1', 'dehors', 'a:e1:1'], ['a:e1:3', 'dehors', 'p:e1:3'],
      ['p:e1:3', 'dedans', 'a:e1:3'], ['a:e1:1', 'dedans', 'e:e1'], ['u:u1', 'dedans', null], ['p:e1:3', 'dehors', null],
    ];
    for (const [de, sens, vers] of table) expect([de, sens, voisin(roue, de, sens)]).toEqual([de, sens, vers]);
  });

  it('tells what the hovered element is', () => {
    const i = infos(roue, 'a:e1:3', vue, (a) => 'DNO' + a);
    expect([i.haut, i.sorte, i.titre, i.texte, i.bas]).toEqual(['UE 1 · Ateliers', 'Année 3 · DNO3 · S5', 'EC 7 · Cours e1', 'DNO1 : EC 1', '2 compétences évaluées']);
    expect(infos(roue, 'u:u1', vue, String).bas).toBe('3 enseignements · 3 compétences');
    expect(infos(roue, null, vue, String).sorte).toBe('Carte du référentiel');
  });
});

describe('wheel texts and frame', () => {
  it.each([
    ['Outils et langages numériques', 50, 9, 9.5, 4, ['Outils et', 'langages', 'numériques']],
    ['Anticonstitutionnellement', 30, 10, 11, undefined, ['Anti…']],
    ['un deux trois quatre', 22, 10, 11, 2, ['un', 'deu…']],
  ])('fits "%s" into %d', (texte, largeur, taille, interligne, max, attendu) => {
    expect(ajuster(texte, largeur, taille, interligne, max)).toEqual(attendu);
  });

  it('wraps the hub name at 14 characters with long words broken', () => {
    expect(lignesMoyeu('Diplôme national des métiers', 'Objet')).toEqual(['Diplôme', 'national des', 'métiers', 'mention Objet']);
    expect(lignesMoyeu('Professionnalisation', '')).toEqual(['Professionnal-', 'isation']);
  });

  it('shows the whole picture at zoom 1 and the lower-right quarter at the maximum', () => {
    expect(cadreZoom(1)).toEqual({ x: -100, y: -100, l: 960, h: 960 });
    expect(cadreZoom(1, false, 1.6)).toEqual(cadreZoom(1));
    const z = cadreZoom(1.65);
    proche(z.x, 282);
    proche(z.h, 960 / 1.65);
    proche(z.l, z.h);
    expect(cadreZoom(1.65, true, 1.6)).toEqual(cadreZoom(1));
  });

  it.each([
    // [zoom, width over height, left edge]: widened to the display, kept within the picture, centred when wider.
    [1.65, 1.6, 282 + 960 / 1.65 - (1.6 * 960) / 1.65],
    [1.5, 1.25, 860 - (1.25 * 960) / 1.5],
    [1.65, 2.5, 380 - (2.5 * 960) / 1.65 / 2],
  ])('widens a view zoomed to %d for a display %d times as wide as high', (zoom, rapport, x) => {
    const c = cadreZoom(zoom, false, rapport);
    proche(c.h, 960 / zoom);
    proche(c.l, rapport * c.h);
    proche(c.x, x);
    proche(c.y, cadreZoom(zoom).y);
  });

  it.each([
    // [frame, box, where the frame's corners land]: the frame whole, centred along the longer side.
    [{ x: -100, y: -100, l: 960, h: 960 }, [480, 480], [0, 0, 480, 480]],
    [{ x: -100, y: -100, l: 960, h: 960 }, [600, 480], [60, 0, 540, 480]],
    [{ x: 0, y: 200, l: 400, h: 200 }, [800, 500], [0, 50, 800, 450]],
  ] as const)('fits the frame %o into a box of %o as a view box does', (cad, [l, h], [x0, y0, x1, y1]) => {
    const { echelle, dx, dy } = miseAEchelle(cad, l, h);
    proche(cad.x * echelle + dx, x0);
    proche(cad.y * echelle + dy, y0);
    proche((cad.x + cad.l) * echelle + dx, x1);
    proche((cad.y + cad.h) * echelle + dy, y1);
  });

  it('lays twelve badges in four columns of three rows, centred on the portion', () => {
    const tenues = Array.from({ length: 12 }, (_, i) => comp(String(i), '1', []));
    const { badges, relache } = disposerBadges(tenues, { a0: 0, a1: 2 }, [], 1);
    expect(new Set(badges.map((b) => b.a.toFixed(6))).size).toBe(4);
    expect(new Set(badges.map((b) => b.r.toFixed(6))).size).toBe(3);
    proche(badges.reduce((s, b) => s + b.a, 0) / 12, milieu({ a0: 0, a1: 2 }));
    expect(relache).toBeGreaterThan(Math.max(...badges.map((b) => b.r)));
  });
});

describe('dot under the pointer', () => {
  const C = RAD.centre;
  const R = RAD.rayonPoint;
  // Two dots 8 apart on the right of the centre, and one at the top.
  const points = [{ a: 0, r: 300 }, { a: 0, r: 308 }, { a: -Math.PI / 2, r: 300 }];
  it.each([
    ['on a centre', C + 300, C, 0],
    ['between two overlapping dots, the nearer', C + 305, C, 1],
    ['just inside the edge of a disc', C, C - 300 + R - 1e-6, 2],
    ['just outside every disc', C, C - 300 + R + 0.01, null],
    ['at the centre of the wheel', C, C, null],
  ])('%s', (_, x, y, attendu) => {
    const p = pointSous(points, x, y);
    expect(p === null ? null : points.indexOf(p)).toBe(attendu);
  });
  it('finds nothing among no dots', () => expect(pointSous([], C, C)).toBeNull());
});
