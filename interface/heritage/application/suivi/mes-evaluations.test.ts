// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { charger } from '../chargement/demarrage';
import { stockageMemoire } from '../etat/stockage';
import { ecole } from '../referentiel/fixtures/ecole';
import { ecoleSuivie, jourLocal } from './fixtures/ecole-suivie';
import { MesEvaluations, type LiensListe } from './mes-evaluations';

const base = { semestre: 'S3', classes: ['DNO-2025-2028'], classe: 'DNO-2025-2028', date: '2026-09-01', items: [{ code: 'C1.1' }], ops: [], niveaux: ['A', 'B'] };
const fiches = [
  { ...base, id: 'f1', titre: 'Maquette <img src=x onerror=alert(1)>', livrables: ['Carnet', 'Oral', 'Planches'] },
  { ...base, id: 'f2', titre: 'Projet annulé', annulee: '2026-10-01' },
  { ...base, id: 'f3', titre: 'Résultats à garder', annulee: '2026-10-01', res: { a0: { n: { 'one:C1.1': 1 } } } },
  { ...base, id: 'f4', titre: 'Ancienne promotion', classes: ['DNO-2022-2025'], classe: 'DNO-2022-2025' },
];

function monter(liens: Partial<LiensListe> = {}, chargement: { evaluationsDifferees?: boolean } = {}) {
  const st = stockageMemoire({
    'dnmade.data': JSON.stringify(ecole()),
    'dnmade.promos': JSON.stringify(ecoleSuivie().promos),
    'dnmade.fiches': JSON.stringify(fiches),
    'dnmade.draft': JSON.stringify({ id: 'f1', titre: 'Brouillon', items: [] }),
    'dnmade.modules': JSON.stringify({ eleves: true }),
  });
  const etat = charger(st, { horloge: () => jourLocal('2026-10-15'), ...chargement });
  const racine = document.createElement('div');
  document.body.append(racine);
  const appels: string[] = [];
  const liste = new MesEvaluations(etat, racine, {
    ouvrir: (id) => appels.push(`ouvrir ${id}`),
    afficherAssistant: (etape) => appels.push(`assistant${etape ? ' ' + etape : ''}`),
    nouvelle: () => appels.push('nouvelle'),
    avantRemplacement: (suite) => suite(),
    chargerExemple: () => appels.push('exemple'),
    ...liens,
  });
  liste.peindre();
  const titres = () => [...racine.querySelectorAll('tbody tr.rangee td:nth-child(3)')].map((td) => td.textContent);
  const bouton = (texte: string, dans: ParentNode = document) =>
    [...dans.querySelectorAll('button')].find((b) => b.textContent?.trim().startsWith(texte)) as HTMLButtonElement;
  return { st, etat, racine, liste, appels, titres, bouton };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  document.body.replaceChildren();
});

describe('Mes évaluations', () => {
  it('shows the saved assessments passing the default filters, data as text', () => {
    const { racine, titres } = monter();
    expect(titres()).toEqual(['Maquette <img src=x onerror=alert(1)>', 'Projet annulé', 'Résultats à garder']);
    expect(racine.querySelector('img')).toBeNull();
    expect(racine.querySelector('.compteur')!.textContent).toBe('3 / 4');
    expect(racine.querySelector('tbody tr td:nth-child(4)')!.textContent).toBe('Carnet+2');
  });

  it('shows its head before the saved assessments are read, and reads them and shows them once the frame is out', () => {
    const { racine, etat, titres, bouton, appels } = monter({}, { evaluationsDifferees: true });
    expect([racine.querySelector('.liste-vide')!.textContent, etat.evaluations.lu]).toEqual(['Chargement des évaluations…', false]);
    bouton('+ Nouvelle évaluation', racine).click();
    expect(appels).toEqual(['nouvelle']);
    vi.advanceTimersByTime(1000);
    expect([titres().length, etat.evaluations.lu]).toEqual([3, true]);
  });

  it('filters at each keystroke without losing the focus of the search field', () => {
    const { racine, titres } = monter();
    const champ = racine.querySelector<HTMLInputElement>('input.recherche')!;
    champ.focus();
    champ.value = 'projet';
    champ.dispatchEvent(new Event('input'));
    expect(titres()).toEqual(['Projet annulé']);
    expect(document.activeElement).toBe(racine.querySelector('input.recherche'));
    champ.value = 'rien';
    champ.dispatchEvent(new Event('input'));
    expect(racine.querySelector('tr.aucune')!.textContent).toContain('Aucune évaluation ne correspond aux filtres.');
  });

  it('deletes a cancelled assessment in two clicks, 0.5 to 6 seconds apart, never one with results', () => {
    const { st, etat, racine, titres } = monter();
    const supprimer = (id: string) => racine.querySelector<HTMLButtonElement>(`.bouton-supprimer[data-id="${id}"]`)!;
    supprimer('f3').click();
    expect(document.querySelector('.message-bref')!.textContent).toContain('Suppression impossible : supprimez d\'abord les 1 évaluation individuelle');
    supprimer('f2').click();
    expect(supprimer('f2').textContent).toBe('Confirmer la suppression');
    vi.advanceTimersByTime(6000);
    expect(supprimer('f2').textContent).toBe('Supprimer');
    supprimer('f2').click();
    // A double-click does not delete.
    supprimer('f2').click();
    expect(titres()).toHaveLength(3);
    vi.advanceTimersByTime(500);
    supprimer('f2').click();
    expect(titres()).toEqual(['Maquette <img src=x onerror=alert(1)>', 'Résultats à garder']);
    expect(JSON.parse(st.getItem('dnmade.fiches')!).map((f: { id: string }) => f.id)).toEqual(['f1', 'f3', 'f4']);
    expect(etat.F.titre).toBe('Brouillon');
  });

  it('runs the follow-up actions of the dialog on the saved record and the draft of the same assessment', () => {
    const { st, racine, bouton } = monter();
    const actions = racine.querySelector<HTMLButtonElement>('.bouton-actions[data-id="f1"]')!;
    actions.click();
    expect(document.querySelector('[role="dialog"] h2')!.textContent).toBe('Maquette <img src=x onerror=alert(1)>');
    expect(document.activeElement?.textContent?.trim()).toBe('Évaluer les élèves');
    bouton('Annuler l\'évaluation').click();
    expect(document.querySelector('[role="dialog"]')).toBeNull();
    expect(JSON.parse(st.getItem('dnmade.fiches')!)[0].annulee).toBe('2026-10-15');
    expect(JSON.parse(st.getItem('dnmade.draft')!).annulee).toBe('2026-10-15');
    expect(document.activeElement).toBe(racine.querySelector('.bouton-actions[data-id="f1"]'));
    racine.querySelector<HTMLButtonElement>('.bouton-actions[data-id="f1"]')!.click();
    bouton('Rétablir').click();
    expect(JSON.parse(st.getItem('dnmade.draft')!)).not.toHaveProperty('annulee');
  });

  it('edits the dates of a step under its dot, on the saved record and the draft, and closes on a click outside', () => {
    const { st, racine, bouton } = monter();
    const point = (k: number) => racine.querySelector<HTMLButtonElement>(`tr[data-id="f1"] .frise-point[data-etape="${k}"]`)!;
    point(1).click();
    const editeur = racine.querySelector('.editeur-etape')!;
    expect(editeur.textContent).toContain('Distribuée');
    const infobulle = () => racine.querySelector('tr[data-id="f1"] .frise')!.getAttribute('title');
    expect(infobulle()).toContain('distribution non datée');
    const prevue = editeur.querySelector<HTMLInputElement>('.saisie-date input')!;
    prevue.value = '01/10/2026';
    prevue.dispatchEvent(new Event('change'));
    expect(JSON.parse(st.getItem('dnmade.fiches')!)[0].distribPrev).toBe('2026-10-01');
    expect(JSON.parse(st.getItem('dnmade.draft')!).distribPrev).toBe('2026-10-01');
    expect(racine.querySelector('tr[data-id="f1"] .frise-statut')!.textContent).toBe('Distribuée');
    // The row's texts are kept between paints, and derived again when its record changes.
    expect(infobulle()).toContain('distribution prévue le');
    bouton("Distribuée aujourd'hui", racine).click();
    expect(JSON.parse(st.getItem('dnmade.fiches')!)[0].suivi.distrib).toBe('2026-10-15');
    expect(racine.querySelector('.editeur-etape')).not.toBeNull();
    document.body.dispatchEvent(new Event('pointerdown', { bubbles: true }));
    expect(racine.querySelector('.editeur-etape')).toBeNull();
    expect(racine.querySelector('tr[data-id="f2"] .frise-point')!.tagName).toBe('SPAN');
  });

  it('opens the row from its follow-up cell outside the dots, never from a dot or the actions', () => {
    const { racine, appels } = monter();
    const rangee = () => racine.querySelector('tr[data-id="f1"]')!;
    rangee().querySelector<HTMLButtonElement>('.frise-point[data-etape="1"]')!.click();
    rangee().querySelector<HTMLElement>('.editeur-etape')!.click();
    expect(appels).toEqual([]);
    rangee().querySelector<HTMLElement>('.frise-statut')!.click();
    expect(appels).toEqual(['ouvrir f1']);
  });

  it('labels the deletion of individual results with their number', () => {
    const { racine, bouton } = monter();
    racine.querySelector<HTMLButtonElement>('.bouton-actions[data-id="f3"]')!.click();
    expect(bouton('Supprimer les évaluations individuelles').textContent!.trim()).toBe('Supprimer les évaluations individuelles 1');
  });

  it('duplicates into the draft without touching the saved list', () => {
    const { st, etat, racine, bouton, appels } = monter();
    racine.querySelector<HTMLButtonElement>('.bouton-actions[data-id="f1"]')!.click();
    bouton('Dupliquer').click();
    expect(appels).toEqual(['assistant']);
    expect(etat.F).toMatchObject({ titre: 'Maquette <img src=x onerror=alert(1)> (copie)', date: '2026-10-15' });
    expect(etat.F.id).toMatch(/^[0-9a-z]{7}$/);
    expect(JSON.parse(st.getItem('dnmade.draft')!).id).toBe(etat.F.id);
    expect(JSON.parse(st.getItem('dnmade.fiches')!)).toHaveLength(4);
  });

  it('marks the blank grid exported only once it was saved', async () => {
    const enregistres: string[] = [];
    let refuser = true;
    const { st, liste } = monter({
      telechargements: {
        save: async ({ filename }) => {
          if (refuser) throw Object.assign(new Error('annulé'), { code: 'declined' });
          enregistres.push(filename);
        },
      },
    });
    await liste.exporter('f1', 'xlsx', 'eval');
    expect(JSON.parse(st.getItem('dnmade.fiches')!)[0].suivi?.exporte).toBeUndefined();
    refuser = false;
    await liste.exporter('f1', 'xlsx', 'eval');
    expect(enregistres).toEqual(['S3 - DNO2 - Maquette img src=x onerror=alert(1).xlsx']);
    expect(JSON.parse(st.getItem('dnmade.fiches')!)[0].suivi.exporte).toBe('2026-10-15');
  });
});
