// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { charger } from '../chargement/demarrage';
import { stockageMemoire } from '../etat/stockage';
import { ecole } from '../referentiel/fixtures/ecole';
import { ecoleSuivie, jourLocal } from './fixtures/ecole-suivie';
import { ProgressionPromotion } from './progression-promotion';

function monter(entrees: Record<string, unknown>, jour = '2026-10-15') {
  const st = stockageMemoire({
    'dnmade.data': JSON.stringify(ecole()),
    'dnmade.modules': JSON.stringify({ eleves: true }),
    ...Object.fromEntries(Object.entries(entrees).map(([k, v]) => [k, JSON.stringify(v)])),
  });
  const etat = charger(st, { horloge: () => jourLocal(jour) });
  const racine = document.createElement('div');
  document.body.append(racine);
  const vue = new ProgressionPromotion(etat, racine);
  vue.peindre();
  return { etat, racine, vue };
}

afterEach(() => document.body.replaceChildren());

describe('Progression tab', () => {
  it('sums up the semester of the promotion shown, with the distribution of the last levels', () => {
    const fiche = {
      id: 'f1', titre: 'Projet <b>', semestre: 'S3', classes: ['DNO-2025-2028'], date: '2026-10-01', items: [{ code: 'C2.1', op: '' }],
      ops: [], niveaux: ['Non', 'Oui'], suivi: { evalue: '2026-10-10' }, res: { a0: { n: { 'one:C2.1': 1 } }, a1: { n: { 'one:C2.1': 0 } } },
    };
    const { racine, vue } = monter({ 'dnmade.promos': ecoleSuivie().promos, 'dnmade.fiches': [fiche] });
    expect(racine.querySelector('select')!.selectedOptions[0]!.textContent).toBe('DNO1 — DNO-2026-2029');
    const choix = racine.querySelector('select')!;
    choix.value = 'p25';
    choix.dispatchEvent(new Event('change'));
    expect(vue.vue.sem).toBe('S3');
    const texte = racine.textContent!.replace(/\s+/g, ' ');
    expect(texte).toContain('1 / 2 compétences du S3 évaluées');
    expect(texte).toContain('DNO-2025-2028 · 3 élèves · 1 évaluation au S3 · 1 à évaluer');
    expect([...racine.querySelectorAll('.comp')].map((c) => [c.getAttribute('data-code'), c.firstElementChild!.textContent])).toEqual([
      ['C1.1', 'À évaluer'], ['C2.1', 'En cours'],
    ]);
    const barre = racine.querySelector('.comp[data-code="C2.1"] .repartition')!;
    expect(barre.getAttribute('title')).toBe('Insuffisant : 1 · Fragile : 0 · Satisfaisant : 0 · Très bonne maîtrise : 1');
    expect(racine.querySelector('.comp[data-code="C2.1"]')!.textContent).toContain('2/3 élèves');
    expect(racine.querySelector('b')).toBeNull();
  });

  it('says when there is no promotion in progress', () => {
    const { racine } = monter({ 'dnmade.promos': [] });
    expect(racine.textContent!.replace(/\s+/g, ' ')).toContain(
      'Aucune promotion en cours pour DN MADE mention Objet en 2026-2027. Crée-la dans Mon établissement › Promotions.',
    );
  });
});
