// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { charger } from '../../chargement/demarrage';
import { stockageMemoire } from '../../etat/stockage';
import { normaliserEchelles } from '../echelles';
import { brancherFiches } from '../enregistrement';
import { monterMesEvaluations } from './mes-evaluations';

// Promotions of year 1 and year 2 in October 2026, on the default diploma.
const promos = [
  { id: 'p1', debut: 2026, diplomeId: 'd0', liste: [{ id: 's1', prenom: 'A', nomFam: 'B', nom: 'A B' }] },
  { id: 'p2', debut: 2025, diplomeId: 'd0', liste: [] },
];

function ouvrir(entrees: Record<string, string> = {}) {
  const stockage = stockageMemoire({ 'dnmade.promos': JSON.stringify(promos), ...entrees });
  const etat = charger(stockage, { horloge: () => new Date('2026-10-05T10:00:00Z'), normaliserEchelles });
  brancherFiches(etat);
  const racine = document.createElement('section');
  document.body.append(racine);
  monterMesEvaluations(etat, racine);
  const brouillon = () => JSON.parse(stockage.entrees.get('dnmade.draft') ?? '{}');
  const boutons = (texte: string) => [...racine.querySelectorAll<HTMLButtonElement>('button')].filter((b) => b.textContent!.trim().startsWith(texte));
  return { etat, racine, brouillon, boutons, stockage };
}

beforeEach(() => {
  document.body.replaceChildren();
  vi.spyOn(window, 'scrollTo').mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe('the wizard', () => {
  it('offers the promotions in progress and, once one is chosen, only those of its year', () => {
    const { boutons, brouillon } = ouvrir();
    const [an1, an2] = [boutons('DI1')[0]!, boutons('DI2')[0]!];
    expect([an1.title, an2.title]).toEqual(['DI-2026-2029', 'DI-2025-2028']);
    an2.click();
    expect(brouillon()).toMatchObject({ classes: ['DI-2025-2028'], promoId: 'p2', semestre: 'S3' });
    const refuse = boutons('DI1')[0]!;
    expect([refuse.disabled, refuse.title]).toEqual([true, 'DI-2026-2029 — autre année de formation que la promotion déjà choisie']);
    boutons('S4')[0]!.click();
    expect(brouillon()).toMatchObject({ semestre: 'S4', semManuel: true });
    boutons('S1').forEach((b) => expect(b.disabled).toBe(true));
    boutons('suivre la date')[0]!.click();
    expect(brouillon()).toMatchObject({ semestre: 'S3', semManuel: false });
  });

  it('tells apart promotions that share a name, and chooses them one by one', () => {
    // Promotions of one diploma starting the same year bear the same name.
    const memes = ['m1', 'm2'].map((id) => ({ id, debut: 2026, diplomeId: 'd0', liste: [{ id: 'e' + id, prenom: id, nomFam: 'X', nom: id + ' X' }] }));
    const { boutons, brouillon } = ouvrir({ 'dnmade.promos': JSON.stringify([...promos, ...memes]), 'dnmade.modules': JSON.stringify({ eleves: true }) });
    const puces = () => boutons('DI1 · DI-2026-2029');
    expect(puces().map((b) => b.textContent)).toEqual([1, 2, 3].map((k) => `DI1 · DI-2026-2029 (${k})`));
    puces()[2]!.click();
    expect(brouillon()).toMatchObject({ classes: ['DI-2026-2029'], promoId: 'm2' });
    expect(puces().map((b) => b.getAttribute('aria-pressed'))).toEqual(['false', 'false', 'true']);
    expect([boutons('m2 X').length, boutons('A B').length]).toEqual([1, 0]);
    puces()[1]!.click();
    expect(brouillon()).toMatchObject({ classes: ['DI-2026-2029'], promoId: 'm1' });
    expect(puces().map((b) => b.getAttribute('aria-pressed'))).toEqual(['false', 'true', 'false']);
    puces()[1]!.click();
    expect(brouillon()).toMatchObject({ classes: [], promoId: '' });
  });

  it('names a promotion without short name by its name and year of study', () => {
    const future = { id: 'p3', debut: 2027, diplomeId: 'd0', liste: [] };
    const { boutons } = ouvrir({ 'dnmade.promos': JSON.stringify([future]), 'dnmade.draft': JSON.stringify({ id: 'f1', distribPrev: '2027-10-01' }) });
    expect(boutons('DI-2027-2030').map((b) => b.textContent)).toEqual(['DI-2027-2030 Année 1']);
  });

  it('adds a deliverable of its own, and to the school’s list when the teacher says yes', async () => {
    const { racine, boutons, brouillon, etat } = ouvrir();
    boutons('Autre livrable…')[0]!.click();
    const champ = racine.querySelector<HTMLInputElement>('.autre-livrable')!;
    champ.value = '  Prototype  ';
    champ.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
    expect(brouillon().livrables).toEqual(['Prototype']);
    const oui = document.querySelector<HTMLButtonElement>('.bouton-oui')!;
    expect(document.activeElement).toBe(oui);
    oui.click();
    await Promise.resolve();
    await Promise.resolve();
    expect(etat.DATA.livrables.at(-1)).toEqual({ nom: 'Prototype', type: '' });
    expect(document.querySelector('.message-bref')!.textContent).toBe('« Prototype » ajouté aux livrables.');
    expect(boutons('Prototype')[0]!.getAttribute('aria-pressed')).toBe('true');
  });

  it('hides the scale with a single choice, and locks it once a level is entered', () => {
    expect(ouvrir().racine.querySelector<HTMLFieldSetElement>('fieldset.groupe[hidden]')).not.toBeNull();
    document.body.replaceChildren();
    const { racine, brouillon, etat } = ouvrir({ 'dnmade.echelles': JSON.stringify({ actifs: ['maitrise', 'libre'], libre: ['Non', 'Oui'] }) });
    const choix = racine.querySelector<HTMLSelectElement>('select[aria-label="Échelle"]')!;
    expect([...choix.options].map((o) => o.textContent)).toEqual(['Niveaux de maîtrise (par défaut)', 'Personnalisé']);
    choix.value = 'libre';
    choix.dispatchEvent(new Event('change'));
    expect(brouillon()).toMatchObject({ preset: 'libre', niveaux: ['Non', 'Oui'] });
    (etat.F as { res: Record<string, unknown> }).res.s1 = { n: { 'one:C1': 0 }, obs: {}, appr: '' };
    racine.querySelector<HTMLButtonElement>('.titre-fiche')!.dispatchEvent(new Event('input'));
    expect(racine.querySelector<HTMLSelectElement>('select[aria-label="Échelle"]')!.disabled).toBe(true);
  });

  it('links checked lines and gives the new group’s wording the focus; "Délier" undoes it', () => {
    const items = ['C1.1', 'C2.1'].map((code) => ({ code, ecs: [], op: '', libelle: '', livrables: code === 'C1.1' ? ['Carnet'] : [] }));
    const { racine, boutons, brouillon } = ouvrir({ 'dnmade.draft': JSON.stringify({ id: 'f1', livrables: ['Carnet'], items }) });
    boutons('3')[0]!.click();
    const lier = boutons('Lier les lignes cochées')[0]!;
    expect(lier.disabled).toBe(true);
    for (const rang of [2, 1]) racine.querySelector<HTMLInputElement>(`input[aria-label="Sélectionner la ligne ${rang}"]`)!.click();
    expect(racine.querySelector('.lignes .indice')!.textContent).toBe('2 ligne(s) cochée(s)');
    boutons('Lier les lignes cochées')[0]!.click();
    const g = brouillon().ops[0];
    expect(g).toMatchObject({ livrables: ['Carnet'], libelle: '' });
    expect(document.activeElement).toBe(racine.querySelector(`textarea[data-formulation="${g.id}"]`));
    expect(racine.querySelector('.barre-etapes')!.textContent).toContain('1 ligne · 1 regroupement');
    boutons('Carnet').at(-1)!.click();
    expect(brouillon().ops[0].livrables).toEqual([]);
    boutons('Délier')[0]!.click();
    expect(brouillon()).toMatchObject({ ops: [], items: [{ op: '', livrables: ['Carnet'] }, { op: '', livrables: [] }] });
    expect(document.querySelector('.message-bref')!.textContent).toBe('Compétences déliées.');
  });

  it('attaches a deliverable to a line from its menu, without dragging', () => {
    const items = ['C1.1', 'C2.1'].map((code) => ({ code, ecs: [], op: '', libelle: '', livrables: code === 'C1.1' ? ['Carnet'] : [] }));
    const { racine, brouillon } = ouvrir({ 'dnmade.draft': JSON.stringify({ id: 'f1', livrables: ['Carnet', 'Maquette'], items }) });
    racine.querySelector<HTMLButtonElement>('.barre-etapes li:nth-child(3) button')!.click();
    const menu = (rang: number) => racine.querySelector<HTMLSelectElement>(`select[aria-label="Associer un livrable à la ligne ${rang}"]`);
    expect([...menu(1)!.options].map((o) => o.value)).toEqual(['', 'Maquette']);
    menu(2)!.value = 'Carnet';
    menu(2)!.dispatchEvent(new Event('change'));
    expect(brouillon().items[1].livrables).toEqual(['Carnet']);
    expect(menu(2)!.value).toBe('');
    menu(1)!.value = 'Maquette';
    menu(1)!.dispatchEvent(new Event('change'));
    expect(brouillon().items[0].livrables).toEqual(['Carnet', 'Maquette']);
    expect(menu(1)).toBeNull();
  });
});
