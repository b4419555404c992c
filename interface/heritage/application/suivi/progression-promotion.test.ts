// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import { charger } from '../chargement/demarrage';
import { stockageMemoire } from '../etat/stockage';
import { ecole } from '../referentiel/fixtures/ecole';
import { ecoleSuivie, jourLocal } from './fixtures/ecole-suivie';
import { ProgressionPromotion } from './progression-promotion';

function monter(entrees: Record<string, unknown>, jour = '2026-10-15', modules: Record<string, boolean> = { eleves: true }) {
  const st = stockageMemoire({
    'dnmade.data': JSON.stringify(ecole()),
    'dnmade.modules': JSON.stringify(modules),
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
  it('sums up the semester of the promotion shown, then fills in the distribution of the last levels', async () => {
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
    const etats = () => [...racine.querySelectorAll('.comp')].map((c) => [c.getAttribute('data-code'), c.firstElementChild!.textContent]);
    // The first frame: what needs no student at once, the rest marked as being computed.
    expect(etats()).toEqual([['C1.1', 'À évaluer'], ['C2.1', 'Calcul…']]);
    expect(racine.querySelectorAll('[aria-busy="true"]')).toHaveLength(2);
    await vi.waitFor(() => expect(racine.querySelector('[aria-busy="true"]')).toBeNull());
    expect(etats()).toEqual([['C1.1', 'À évaluer'], ['C2.1', 'En cours']]);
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

describe('Progression tab, student view', () => {
  const maitrise = ['Insuffisant', 'Fragile', 'Satisfaisant', 'Très bonne maîtrise'];
  const fiches = [
    { id: 'f1', titre: 'Projet', semestre: 'S3', classes: ['DNO-2025-2028'], date: '2026-10-01', distribPrev: '2026-10-02', renduPrev: '2026-10-09',
      items: [{ code: 'C2.1', op: '' }], ops: [], niveaux: maitrise,
      res: { a0: { n: { 'one:C2.1': 2 } }, a1: { n: { 'one:C2.1': 1 } }, a2: { n: {}, nr: '2026-10-09' } } },
    { id: 'f2', titre: 'Oral', semestre: 'S3', classes: ['DNO-2025-2028'], date: '2026-10-03', items: [{ code: 'C1.1', op: '' }], ops: [], niveaux: maitrise,
      res: { a1: { n: { 'one:C1.1': 3 } } } },
    { id: 'f3', titre: 'Esquisse', semestre: 'S1', classes: ['DNO-2025-2028'], date: '2025-10-01', items: [{ code: 'C2.1', op: '' }], ops: [], niveaux: maitrise,
      res: { a0: { n: { 'one:C2.1': 3 } }, a1: { n: { 'one:C2.1': 0 } } } },
  ];
  const texte = (e: Element) => e.textContent!.replace(/\s+/g, ' ').trim();
  const cliquer = (racine: HTMLElement, selecteur: string) => (racine.querySelector(selecteur) as HTMLElement).click();
  const ouvrir = (promos = ecoleSuivie().promos) => {
    const m = monter({ 'dnmade.promos': promos, 'dnmade.fiches': fiches }, '2026-10-15', { eleves: true, dn: true });
    const choix = m.racine.querySelector('select')!;
    choix.value = 'p25';
    choix.dispatchEvent(new Event('change'));
    [...m.racine.querySelectorAll<HTMLButtonElement>('.bascule-vue button')].find((b) => b.textContent === 'Élève')!.click();
    return m;
  };

  it('shows where the student stands in the semester and what they acquired, against the class', () => {
    const { racine } = ouvrir();
    expect(texte(racine.querySelector('h2')!)).toBe('Progression élève ?');
    expect(racine.querySelector('h2 .icone-aide')!.getAttribute('title')).toMatch(/Initié \(année 1\) → Guidé \(année 2\) → Autonome \(année 3\), .+correspondante\.$/);
    expect(texte(racine.querySelector('.champ-eleve')!)).toMatch(/^Élève ‹ Léa Martin\s?Bo Li\s?Zoé Roux › 1 \/ 3$/);
    expect((racine.querySelector('.eleve-precedent') as HTMLButtonElement).disabled).toBe(true);
    expect(racine.querySelector('.barre-filtres')!.textContent).not.toContain('Compétences');
    const resume = racine.querySelector('.progression-resume')!;
    expect(texte(resume.querySelector('.resume-eleve')!)).toBe('1 / 2 évaluations du S3 complète pour cet élève');
    expect([...resume.querySelectorAll('.chiffre')].map((c) => [texte(c), c.className.replace('chiffre', '').trim()])).toEqual([
      ['Rendus 1 / 2', ''], ['Non rendus 0 classe : 0,3 en moyenne', ''], ['Dispensé 0 classe : 0,0 en moyenne', ''],
    ]);
    expect(texte(resume.querySelector('.retards')!)).toBe("1 non évaluée alors que d'autres élèves l'ont été");
    expect(resume.querySelector('.retards strong')).not.toBeNull();
    expect([...racine.querySelectorAll('.avancement')].map(texte)).toEqual([
      'Évalué Projet distribuée le 02/10 · rendu le 09/10 1 / 1 ligne Promo : 3/3 évalués',
      'Non évalué Oral 0 / 1 ligne Promo : 1/3 évalués',
    ]);
    expect(texte(racine.querySelectorAll('.bloc h3')[1]!)).toBe(
      "Acquisition des compétences — 1 / 1 acquises (dernier niveau ≥ « Satisfaisant »), jusqu'au S3 · niveaux DN MADE : 0 Initié, 1 Guidé, 0 Autonome",
    );
    const c21 = racine.querySelector('.acquis[data-code="C2.1"]')!;
    expect(texte(c21)).toContain('Classe : en moyenne « Satisfaisant » (2 élèves) = dans la moyenne');
    expect(texte(c21.querySelector('.trajectoire')!)).toBe('S1 · Très bonne maîtrise ↘ S3 · Satisfaisant');
    expect(texte(c21)).toContain('en recul sur 2 évaluations');
    expect([...c21.querySelectorAll('.palier')].map((p) => p.getAttribute('title'))).toEqual([
      'Initié (année 1) : atteint', 'Guidé (année 2) : atteint', 'Autonome (année 3) : année à venir',
    ]);
  });

  it('goes from one student to the next and keeps the choice', () => {
    const { racine, vue } = ouvrir();
    cliquer(racine, '.eleve-suivant');
    expect([vue.vue.eleveId, texte(racine.querySelector('.rang-eleve')!)]).toEqual(['a1', '2 / 3']);
    expect(texte(racine.querySelector('.resume-eleve')!)).toBe('2 / 2 évaluations du S3 complètes pour cet élève');
    cliquer(racine, '.eleve-suivant');
    expect((racine.querySelector('.eleve-suivant') as HTMLButtonElement).disabled).toBe(true);
    // Zoé, absent once in the semester: above the class average of absences, in warning.
    expect(racine.querySelector('.chiffre.alerte')!.textContent).toContain('Non rendus');
    expect(texte(racine.querySelector('.acquis-vide')!)).toBe('Pas encore de niveau saisi pour cet élève.');
  });

  it('says when the promotion has no students', () => {
    const promos = ecoleSuivie().promos.map((p) => (p.id === 'p25' ? { ...p, liste: [] } : p));
    const { racine } = ouvrir(promos);
    expect(texte(racine.querySelector('.progression-vide')!)).toBe('Aucun élève dans DNO-2025-2028. Ajoute-les dans Mon établissement › Promotions.');
    expect(racine.querySelector('.champ-eleve')).toBeNull();
  });
});
