import { describe, expect, it } from 'vitest';
import { migrateData } from '../chargement/migration';
import { copieProfonde } from '../commun/objets';
import { ecole as ecoleFixture } from '../referentiel/fixtures/ecole';
import { anneeScolaire, asStart, rangSemestre } from './annee-scolaire';
import { classesDisp, promoAnneeAt, promoEcs, promoEnCours, promoLabel, promoShort } from './cohortes';
import { addMention, fixerDuree } from './diplomes';
import { composerNom, separerPrenomNom, syncListe } from './personnes';
import { promoNomAuto } from './promotions';
import { affectOf, affGet, affH, mesPromoIds, promoVisible } from './service';
import type { Ecole, Promo } from './types';

const jour = (a: number, m: number, j: number) => new Date(a, m - 1, j, 12);

describe('school years', () => {
  it.each([
    ['2026-08-31', '2025-2026'], ['2026-09-01', '2026-2027'], [jour(2026, 1, 10), '2025-2026'], ['pas une date', '2030-2031'],
  ])('the school year of %s is %s', (date, attendu) => expect(anneeScolaire(date, jour(2030, 10, 1))).toBe(attendu));

  it('splits the year in two halves and reads start years', () => {
    expect([9, 12, 1, 2, 8].map((m) => rangSemestre(jour(2026, m, 15)))).toEqual([1, 1, 1, 2, 2]);
    expect([asStart('2024-2025'), asStart('as 1999'), asStart('')]).toEqual([2024, 1999, null]);
  });
});

function ecoleDe(aujourdhui: Date, promos: Partial<Promo>[]): Ecole {
  const data = migrateData(copieProfonde(ecoleFixture()) as never);
  data.diplomes[0]!.code = 'DNO';
  const liste = promos.map((p, i) => ({ id: 'p' + i, nom: '', debut: 2025, diplomeId: 'dO', liste: [], eleves: '', ...p }));
  return { data, promos: liste, aujourdhui, anneeCourante: anneeScolaire(null, aujourdhui) };
}

describe('promotions across school years', () => {
  it('names a promotion and places it in time', () => {
    const e = ecoleDe(jour(2026, 10, 1), [{}]);
    const p = e.promos[0]!;
    expect(promoNomAuto(e.data, p)).toBe('DNO-2025-2028');
    expect(['2024-2025', '2025-2026', '2027-2028', '2028-2029'].map((as) => promoAnneeAt(e, p, as))).toEqual([0, 1, 3, 4]);
    expect(promoShort(e, p)).toBe('DNO2');
    e.data.niveaux = [{ annee: 2, code: 'OBJ-2', label: '' }];
    expect(promoShort(e, p)).toBe('OBJ-2');
    expect(promoLabel(e, p)).toBe('OBJ-2 — DNO-2025-2028 · Année 2 · 2026-2027 (0 élève)');

    fixerDuree(e.data, 'dn made', 2);
    expect(promoNomAuto(e.data, p)).toBe('DNO-2025-2027');
    expect(promoEnCours({ ...e, aujourdhui: jour(2027, 9, 1) }, p)).toBe(false);
    expect(promoShort({ ...e, aujourdhui: jour(2027, 9, 1) }, p)).toBe('');
  });

  it('gives another mention its own code and moves orphans to the active mention', () => {
    const e = ecoleDe(jour(2025, 9, 1), [{ diplomeId: 'dE' }, { diplomeId: 'supprime', debut: 2024 }]);
    expect(promoShort(e, e.promos[0]!)).toBe('ESP1');
    expect(promoShort(e, e.promos[1]!)).toBe('DNO2');
    expect(e.promos[1]).toMatchObject({ diplomeId: 'dO', nom: 'DNO-2024-2027' });
    expect(classesDisp(e, { classe: 'ESP-2025-2028, inconnue' })).toBe('ESP1, inconnue');
  });

  it('lists the courses a promotion follows in its year, by code', () => {
    const e = ecoleDe(jour(2026, 10, 1), [{}]);
    expect(promoEcs(e, e.promos[0]!).map((c) => [c.code, c.nom, c.ue])).toEqual([['EC 10.3', 'Outils numériques', 'UE Ateliers'], ['EC 10.3', 'EC 10.3', 'UE Ateliers']]);
    expect(promoEcs(e, e.promos[0]!, '2025-2026').map((c) => c.code)).toEqual(['EC 2.3', 'EC 2.3', 'EC 4', 'EC 9']);
  });
});

describe('service allocation and visibility', () => {
  it('shows every promotion until the user teaches one of them', () => {
    const e = ecoleDe(jour(2026, 10, 1), [{}, {}]);
    expect(mesPromoIds(e)).toBeNull();
    e.data.moi = 't1';
    expect(e.promos.map((p) => promoVisible(e, p))).toEqual([true, true]);
    expect(affGet(e.data, 'p1', '2024-2025', e.aujourdhui)).toEqual({});
    expect(e.data.affectH).toEqual({});
    affectOf(e.data, 'p1', '2024-2025', e.aujourdhui).e1 = ['t1'];
    expect(e.promos.map((p) => promoVisible(e, p))).toEqual([false, true]);
  });

  it('folds the undated legacy allocation into today’s school year', () => {
    const e = ecoleDe(jour(2026, 10, 1), []);
    e.data.affectH = Object.assign(Object.create(null), { '2026-2027': { p0: { e1: ['a'] }, p9: { e1: ['b'] } } });
    e.data.affect = Object.assign(Object.create(null), { p0: { e2: ['c'] } });
    expect(affH(e.data, e.aujourdhui)['2026-2027']).toEqual({ p0: { e2: ['c'] }, p9: { e1: ['b'] } });
    expect(e.data).not.toHaveProperty('affect');
  });
});

describe('person names and student lists', () => {
  it.each([
    ['Marie\tDe La  Tour Martin', 'Marie', 'De La Tour Martin'],
    ['  Marie   De La Tour ', 'Marie', 'De La Tour'],
    ['Dupont', '', 'Dupont'],
    ['', '', ''],
  ])('splits %j', (ligne, prenom, nomFam) => expect(separerPrenomNom(ligne)).toEqual({ prenom, nomFam }));

  it('keeps the ids of unchanged names when a list is rebuilt', () => {
    const promo = { liste: [{ id: 's1', prenom: 'Léa', nomFam: 'Martin', nom: 'Léa Martin' }, { id: 's2', nom: 'Bo Li' }] };
    let n = 0;
    const liste = syncListe(promo, 'Bo  Li\r\nLéa Martine\n\nLéa Martin', () => 'nouveau' + n++);
    expect(liste.map((s) => s.id)).toEqual(['s2', 'nouveau0', 's1']);
    expect((promo as { eleves?: string }).eleves).toBe('Bo Li\nLéa Martine\nLéa Martin');
    expect(composerNom('  ', ' Li ')).toBe('Li');
  });

  it('copies a referential into a new mention', () => {
    const e = ecoleDe(jour(2026, 10, 1), []);
    const dip = addMention(e.data, 'dO', 'DN MADE');
    expect(dip.id).toMatch(/^d[0-9a-z]{11}$/);
    expect(e.data.refs[dip.id]).toEqual(e.data.refs.dO);
    expect(e.data.refs[dip.id]!.ecs).not.toBe(e.data.refs.dO!.ecs);
  });
});
