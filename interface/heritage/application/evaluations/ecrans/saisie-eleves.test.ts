// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { charger } from '../../chargement/demarrage';
import { stockageMemoire } from '../../etat/stockage';
import { normaliserEchelles } from '../echelles';
import { brancherFiches } from '../enregistrement';
import { monterMesEvaluations } from './mes-evaluations';

const eleves = ['Ana Bel', 'Bo Li', 'Cy Dor'].map((nom, i) => ({ id: 's' + i, prenom: nom.split(' ')[0], nomFam: nom.split(' ')[1], nom }));
const fiche = {
  id: 'f1', titre: 'Projet', classes: ['DI-2025-2028'], semestre: 'S3', preset: 'maitrise',
  niveaux: ['Insuffisant', 'Fragile', 'Satisfaisant', 'Très bonne maîtrise'],
  items: [{ code: 'C1.1', op: '', libelle: 'Dire', livrables: [] }, { code: 'C2.1', op: '', libelle: 'Faire', livrables: [] }],
  res: { s1: { n: { 'one:C1.1': 2 }, p: { 'one:C1.1': 60 }, obs: { 'one:C1.1': 'Bien vu' }, appr: 'Sérieux' } },
};

function ouvrir() {
  const stockage = stockageMemoire({
    'dnmade.promos': JSON.stringify([{ id: 'p1', debut: 2025, diplomeId: 'd0', liste: eleves }]),
    'dnmade.fiches': JSON.stringify([fiche]),
    'dnmade.modules': JSON.stringify({ eleves: true }),
  });
  const etat = charger(stockage, { horloge: () => new Date('2026-10-05T10:00:00Z'), normaliserEchelles });
  brancherFiches(etat);
  const racine = document.createElement('section');
  document.body.append(racine);
  const vue = monterMesEvaluations(etat, racine);
  vue.ouvrir('f1');
  vue.afficherAssistant(4);
  const brouillon = () => JSON.parse(stockage.entrees.get('dnmade.draft')!);
  return { racine, brouillon, stockage, etat };
}

const touche = (el: Element, key: string, shiftKey = false) =>
  el.dispatchEvent(new KeyboardEvent('keydown', { key, shiftKey, bubbles: true, cancelable: true }));

beforeEach(() => {
  document.body.replaceChildren();
  vi.spyOn(window, 'scrollTo').mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe('results entry', () => {
  it('grades a class from the keyboard, one gauge after the other, keeping the focus', () => {
    const { racine, brouillon, stockage } = ouvrir();
    const jauges = () => [...racine.querySelectorAll<HTMLElement>('.grille-promo [role="slider"]')];
    expect(jauges()).toHaveLength(6);
    expect(racine.querySelector('.progression')!.textContent).toBe('0 / 3 élèves évalués · 1 commencé · 2 lignes');

    const premiere = jauges()[0]!;
    premiere.focus();
    touche(premiere, 'ArrowRight');
    touche(premiere, 'ArrowRight');
    touche(premiere, 'ArrowUp', true);
    expect(document.activeElement).toBe(premiere);
    expect(brouillon().res.s0).toMatchObject({ n: { 'one:C1.1': 1 }, p: { 'one:C1.1': 25 }, rendu: '2026-10-05' });
    expect(premiere.getAttribute('aria-valuetext')).toBe('Fragile');
    expect(premiere.querySelector('.jauge-niveau')!.textContent).toBe('Fragile');

    touche(jauges()[1]!, 'End');
    touche(jauges()[3]!, 'Home');
    const ligne = racine.querySelectorAll('.grille-promo tbody tr');
    expect([...ligne].map((tr) => [tr.className, tr.querySelector('.fait')!.textContent])).toEqual([
      ['complet', '2/2'], ['complet', '2/2'], ['', '0/2'],
    ]);
    expect(brouillon().res.s1.n).toEqual({ 'one:C1.1': 2, 'one:C2.1': 0 });
    // Keys that are not the gauge's are left alone; Delete clears the line.
    const tab = new KeyboardEvent('keydown', { key: 'Tab', bubbles: true, cancelable: true });
    premiere.dispatchEvent(tab);
    expect(tab.defaultPrevented).toBe(false);
    touche(jauges()[1]!, 'Delete');
    expect(brouillon().res.s0.n).toEqual({ 'one:C1.1': 1 });
    // Grading writes the draft only; the saved list changes when the teacher saves.
    expect(JSON.parse(stockage.entrees.get('dnmade.fiches')!)[0].res.s0).toBeUndefined();
    [...racine.querySelectorAll<HTMLButtonElement>('button')].find((b) => b.textContent === "Enregistrer l'évaluation")!.click();
    expect(JSON.parse(stockage.entrees.get('dnmade.fiches')!)[0].res.s0.n).toEqual({ 'one:C1.1': 1 });
  });

  it('erases a student marked absent and says so; a level then makes them handed in again', () => {
    const { racine, brouillon } = ouvrir();
    const choix = racine.querySelector<HTMLSelectElement>('select[aria-label="Rendu de Bo Li"]')!;
    choix.value = 'disp';
    choix.dispatchEvent(new Event('change', { bubbles: true }));
    expect(brouillon().res.s1).toMatchObject({ disp: '2026-10-05', n: {}, obs: {}, appr: '' });
    expect(document.querySelector('.message-bref')!.textContent).toBe("Niveaux, observations et appréciation de l'élève effacés.");
    expect(racine.querySelectorAll('.grille-promo tbody tr')[1]!.className).toBe('absent');
    touche(racine.querySelectorAll('.grille-promo tbody tr')[1]!.querySelector('[role="slider"]')!, 'End');
    expect(brouillon().res.s1).toMatchObject({ rendu: '2026-10-05', n: { 'one:C1.1': 3 } });
    expect(brouillon().res.s1.disp).toBeUndefined();
  });

  it('keeps showing « Rendu » when "—" is chosen for a graded student', () => {
    const { racine, brouillon } = ouvrir();
    const choix = () => racine.querySelector<HTMLSelectElement>('select[aria-label="Rendu de Bo Li"]')!;
    expect(choix().value).toBe('rendu');
    choix().value = '';
    choix().dispatchEvent(new Event('change', { bubbles: true }));
    expect(document.querySelector('.message-bref')!.textContent).toBe('Des niveaux sont saisis pour cet élève : il reste « Rendu ».');
    expect(brouillon().res.s1.rendu).toBe('2026-10-05');
    expect(choix().value).toBe('rendu');
  });

  it('grades with the level numbers, and the step bar stays above the grid', () => {
    const { racine, brouillon } = ouvrir();
    const jauges = [...racine.querySelectorAll<HTMLElement>('.grille-promo [role="slider"]')];
    touche(jauges[0]!, '2');
    touche(jauges[1]!, '4');
    touche(jauges[1]!, '9');
    expect(brouillon().res.s0).toMatchObject({ n: { 'one:C1.1': 1, 'one:C2.1': 3 }, p: { 'one:C1.1': 33, 'one:C2.1': 100 } });
    expect(jauges[0]!.getAttribute('aria-valuetext')).toBe('Fragile');
    expect(racine.querySelector<HTMLSelectElement>('select[aria-label="Rendu de Ana Bel"]')!.value).toBe('rendu');
    expect(racine.querySelector('.barre-etapes')!.textContent).toContain('2 lignes');
  });

  it('goes back to step 3 when the grading of students is switched off', () => {
    const { racine, etat } = ouvrir();
    etat.modules.modifier((MOD) => { MOD.eleves = false; });
    etat.repeindre('donnees');
    expect(racine.querySelector('.grille-promo')).toBeNull();
    expect(racine.querySelector('#titre-etape-3')).not.toBeNull();
    expect(racine.querySelector('.barre-etapes [aria-current="step"]')!.textContent).toContain('Formulation');
  });

  it('shows one student’s sheet with observations and appreciation, from the name in the grid', () => {
    const { racine, brouillon } = ouvrir();
    [...racine.querySelectorAll<HTMLButtonElement>('.grille-promo tbody th button')][1]!.click();
    const feuille = racine.querySelector('.fiche-eleve')!;
    expect(feuille.querySelector<HTMLSelectElement>('select[aria-label="Élève"]')!.selectedOptions[0]!.textContent).toBe('Bo Li — 1/2');
    expect(feuille.querySelector<HTMLInputElement>('.observation')!.value).toBe('Bien vu');
    expect(feuille.querySelector('.jauge-libelles')!.textContent).toContain('Très bonne maîtrise');
    const appr = feuille.querySelector<HTMLTextAreaElement>('.appreciation')!;
    expect(appr.placeholder).toBe('Quelques lignes pour Bo Li…');
    appr.value = 'En progrès';
    appr.dispatchEvent(new Event('input', { bubbles: true }));
    expect(brouillon().res.s1.appr).toBe('En progrès');
    feuille.querySelector<HTMLButtonElement>('button[aria-label="Élève suivant"]')!.click();
    expect(racine.querySelector('.rang')!.textContent).toBe('3 / 3');
    expect(racine.querySelector<HTMLButtonElement>('button[aria-label="Élève suivant"]')!.disabled).toBe(true);
  });
});
