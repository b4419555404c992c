// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { charger } from '../../chargement/demarrage';
import { stockageMemoire } from '../../etat/stockage';
import { normaliserEchelles } from '../echelles';
import { brancherFiches } from '../enregistrement';
import { couvre, fenetreVisible, MARGE_RANGEES } from './fenetre-grille';
import { monterMesEvaluations } from './mes-evaluations';

describe('rows of a large grid drawn', () => {
  it.each([
    // students, body top, row height, window height, focused row → rows drawn
    [500, 0, 40, 800, -1, { debut: 0, fin: 20 + MARGE_RANGEES }],
    [500, -4000, 40, 800, -1, { debut: 100 - MARGE_RANGEES, fin: 120 + MARGE_RANGEES }],
    [500, -4000, 40, 800, 3, { debut: 3, fin: 120 + MARGE_RANGEES }],
    [500, -40000, 40, 800, -1, { debut: 500 - MARGE_RANGEES, fin: 500 }],
    [10, 300, 0, 800, -1, { debut: 0, fin: 10 }],
  ])('%i students, body at %i px', (n, haut, h, vue, focus, attendu) => {
    expect(fenetreVisible(n, haut, h, vue, focus)).toEqual(attendu);
  });

  it('draws again only once the rows in view leave half the margin', () => {
    const dessinee = fenetreVisible(500, -4000, 40, 800);
    expect(couvre(dessinee, fenetreVisible(500, -4200, 40, 800), 500)).toBe(true);
    expect(couvre(dessinee, fenetreVisible(500, -5000, 40, 800), 500)).toBe(false);
  });
});

describe('a class grid of many gauges', () => {
  beforeEach(() => {
    document.body.replaceChildren();
    vi.spyOn(window, 'scrollTo').mockImplementation(() => {});
  });
  afterEach(() => vi.restoreAllMocks());

  it('draws the rows near the window, and a level set draws that student’s row alone', () => {
    const liste = Array.from({ length: 200 }, (_, i) => ({ id: 's' + i, prenom: 'É' + i, nomFam: 'B', nom: `É${i} B` }));
    const items = Array.from({ length: 12 }, (_, j) => ({ code: `C${j + 1}.1`, op: '', libelle: 'L' + j, livrables: [] }));
    const stockage = stockageMemoire({
      'dnmade.promos': JSON.stringify([{ id: 'p1', debut: 2025, diplomeId: 'd0', liste }]),
      'dnmade.draft': JSON.stringify({ id: 'f1', classes: ['DI-2025-2028'], semestre: 'S3', preset: 'maitrise', items, res: {} }),
      'dnmade.modules': JSON.stringify({ eleves: true }),
    });
    const etat = charger(stockage, { horloge: () => new Date('2026-10-05T10:00:00Z'), normaliserEchelles });
    brancherFiches(etat);
    const racine = document.createElement('section');
    document.body.append(racine);
    monterMesEvaluations(etat, racine).afficherAssistant(4);

    const rangees = () => [...racine.querySelectorAll<HTMLElement>('.grille-promo tr[data-eleve]')];
    const drawn = rangees().length;
    expect(drawn).toBeGreaterThan(10);
    expect(drawn).toBeLessThan(60);
    expect(racine.querySelectorAll('.grille-promo tr.espace')).toHaveLength(1);
    expect(racine.querySelector('.nombre')!.textContent).toBe('200 élèves');

    const [premiere, seconde] = rangees();
    const options = (r: Element) => [...r.querySelectorAll('[role="slider"]')].map((j) => (j as HTMLElement & { options: unknown }).options);
    const avant = options(seconde!);
    premiere!.querySelector<HTMLElement>('[role="slider"]')!
      .dispatchEvent(new KeyboardEvent('keydown', { key: 'End', bubbles: true, cancelable: true }));
    expect(JSON.parse(stockage.entrees.get('dnmade.draft')!).res.s0.n).toEqual({ 'one:C1.1': 3 });
    expect(rangees()[0]!.querySelector('.fait')!.textContent).toBe('1/12');
    expect(racine.querySelector('.progression')!.textContent).toBe('0 / 200 élèves évalués · 1 commencé · 12 lignes');
    // The other rows were not drawn again: their gauges hold the options of the first paint.
    expect(rangees()[1]).toBe(seconde);
    expect(options(seconde!).every((o, i) => o === avant[i])).toBe(true);
  }, 60_000);
});
