import { describe, expect, it, vi } from 'vitest';
import { PARCOURS } from '../parcours-etapes';
import { indicateurs } from './indicateurs';
import { chapitres, ecrireVus, etapePrecedente, etapeSuivante, glissement, lireVus, placerBulle } from './navigation';

const j = JSON.stringify;

describe('indicators', () => {
  it('read the school from the entry map', () => {
    const i = indicateurs({
      'dnmade.data': j({ dico: { competences: [{ id: 'c' }] }, enseignants: [{}, {}], affectH: { '2026-2027': { p: { e: ['t'] } } } }),
      'dnmade.promos': j([{ liste: [{}, {}] }, { eleves: 'A\n \nB\n' }, 'x']),
      'dnmade.fiches': j([{ id: 'a' }, { titre: 'sans id' }]),
      'dnmade.modules': j({ eleves: true }),
    });
    expect(i).toEqual({ referentiel: true, promotions: 2, elevesInscrits: 4, enseignants: 2, repartition: true, evaluations: 1, moduleEleves: true, moduleNiveaux: false });
  });
  it('read the saved assessments only for the steps about them', () => {
    const analyse = vi.spyOn(JSON, 'parse');
    const fiches = j([{ id: 'seule' }]);
    const i = indicateurs({ 'dnmade.fiches': fiches, 'dnmade.promos': j([{ liste: [{}] }]) });
    expect(i.promotions).toBe(1);
    expect(analyse.mock.calls.filter(([t]) => t === fiches)).toEqual([]);
    expect(i.evaluations).toBe(1);
    analyse.mockRestore();
  });
  it.each([
    ['legacy allocation', { affect: { p: { e: ['t'] } } }, true],
    ['empty lists only', { affectH: { y: { p: { e: [] } } } }, false],
    ['nothing', {}, false],
  ])('allocation: %s', (_, data, attendu) => {
    expect(indicateurs({ 'dnmade.data': j(data) }).repartition).toBe(attendu);
  });
});

describe('steps', () => {
  const p = PARCOURS['prise-en-main'];
  it('skip done steps forward, never past the last, and back over them', () => {
    const faites = new Set([1, 3, 4, 5, 20]);
    const faite = (k: number) => faites.has(k);
    expect(etapeSuivante(p, 1, faite)).toBe(2);
    expect(etapeSuivante(p, 3, faite)).toBe(6);
    expect(etapeSuivante(p, 20, faite)).toBe(20);
    expect(etapeSuivante(p, 21, faite)).toBeNull();
    expect(etapePrecedente(6, faite)).toBe(2);
    expect(etapePrecedente(2, faite)).toBe(0);
  });
  it('a teacher who did everything sees the welcome, then the referential step done', () => {
    const tout = { referentiel: true, promotions: 1, elevesInscrits: 1, enseignants: 1, repartition: true, evaluations: 1, moduleEleves: true, moduleNiveaux: true };
    const faite = (k: number) => p.etapes[k]!.groupeFait?.(tout) ?? false;
    const k = etapeSuivante(p, 1, faite)!;
    expect(p.etapes[k]!.titre).toBe('1. Installer le référentiel');
    expect(p.etapes[k]!.but?.(tout)).toBe(true);
    // A step whose goal is met is not done: it shows its done look and waits for « Suivant ».
    expect(p.etapes[etapeSuivante(p, k + 1, faite)!]!.titre).toBe('2. Déclarer vos promotions');
  });
  it('chapters follow the numbered titles', () => {
    expect(chapitres(p, 0)).toEqual(Array(6).fill('a-venir'));
    expect(chapitres(p, 3)).toEqual(['fait', 'actif', 'a-venir', 'a-venir', 'a-venir', 'a-venir']);
    expect(chapitres(p, 19)).toEqual(['fait', 'fait', 'fait', 'fait', 'fait', 'actif']);
    expect(chapitres(p, 20)).toEqual(Array(6).fill('fait'));
  });
  it('the three tours have their step counts', () => {
    expect([PARCOURS['prise-en-main'].etapes.length, PARCOURS.eleves.etapes.length, PARCOURS.niveaux.etapes.length]).toEqual([21, 11, 5]);
  });
});

describe('seen tours', () => {
  it.each([
    ['in the fixed order', j({ vus: ['eleves'] }), 'prise-en-main', j({ vus: ['prise-en-main', 'eleves'] })],
    ['alone on a new installation', undefined, 'eleves', j({ vus: ['eleves'] })],
    ['unreadable counts as none', '{', 'niveaux', j({ vus: ['niveaux'] })],
    ['unknown ids dropped', j({ vus: ['x', 'niveaux'] }), 'niveaux', j({ vus: ['niveaux'] })],
  ])('%s', (_, texte, id, attendu) => {
    expect(ecrireVus(lireVus(texte), id as 'eleves')).toBe(attendu);
  });
});

describe('drawing', () => {
  it('eases in and out', () => {
    expect([glissement(0), glissement(0.25), glissement(0.5), glissement(1)]).toEqual([0, 0.0625, 0.5, 1]);
  });
  it.each([
    ['no target: centre', null, false, { x: 440, y: 270, cote: 'centre' }],
    ['room below', { x: 500, y: 100, l: 200, h: 40 }, false, { x: 400, y: 152, cote: 'dessous' }],
    ['no room below: above', { x: 500, y: 600, l: 200, h: 40 }, false, { x: 400, y: 388, cote: 'dessus' }],
    ['dialog first: corner above the footer', { x: 100, y: 100, l: 200, h: 40 }, true, { x: 868, y: 528, cote: 'coin' }],
    ['zone over most of the window: corner', { x: 0, y: 0, l: 1280, h: 700 }, false, { x: 868, y: 528, cote: 'coin' }],
    ['near the left edge: kept 12 px in', { x: 0, y: 100, l: 20, h: 20 }, false, { x: 12, y: 132, cote: 'dessous' }],
  ])('places the bubble: %s', (_, zone, dialogue, attendu) => {
    expect(placerBulle(zone, 400, 200, 1280, 800, 60, dialogue)).toEqual(attendu);
  });
});
