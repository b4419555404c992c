import { describe, expect, it } from 'vitest';
import { entreesDe } from './entrees';
import { creerGestionnaire } from './gestionnaire';
import { calculerJournal, ecrireJournal, lireJournal, type Journal } from './journal';
import { Magasin } from './magasin';
import { appliquerRemplacement } from './remplacement';

const t0 = '2025-03-14T09:26:53.589Z';
const fiches = (...f: unknown[]) => JSON.stringify(f);
const calcul = (precedentes: string | null, nouvelles: string | null, journal: Journal = new Map()) =>
  calculerJournal({ precedentes, nouvelles, journal, maintenant: t0, par: 'Léa Martin' });

describe('journal computation', () => {
  const avant = fiches({ id: 'a', titre: 'Affiche', res: {} }, { id: 'b', titre: 'Maquette' });
  const journal: Journal = new Map([['a', { le: 'x', par: 'Ancien' }], ['b', { le: 'y', par: '' }]]);

  it('stamps a changed title and keeps the other stamps', () => {
    const apres = fiches({ id: 'a', titre: 'Affiche 2', res: {} }, { id: 'b', titre: 'Maquette' });
    expect(calcul(avant, apres, journal)).toEqual(new Map([['a', { le: t0, par: 'Léa Martin' }], ['b', { le: 'y', par: '' }]]));
  });
  it('ignores changes to the local members', () => {
    const apres = fiches({ id: 'a', titre: 'Affiche', res: { e1: 3 }, eleves: ['x'], suivi: {}, date: 'd', promoId: 'p', refV: 'v' }, { id: 'b', titre: 'Maquette' });
    expect(calcul(avant, apres, journal)).toBe('inchange');
  });
  it('stamps an added assessment and drops a deleted one', () => {
    const apres = fiches({ id: 'b', titre: 'Maquette' }, { id: 'c', titre: 'Nouveau' });
    expect(calcul(avant, apres, journal)).toEqual(new Map([['b', { le: 'y', par: '' }], ['c', { le: t0, par: 'Léa Martin' }]]));
  });
  it('answers unchanged for the same text without reading it', () => {
    expect(calcul('{', '{', journal)).toBe('inchange');
  });
  it('reads malformed lists as empty and skips unusable records', () => {
    expect(calcul('pas du json', fiches(1, null, { id: '' }, { id: 4 }, { id: 'z' }))).toEqual(new Map([['z', { le: t0, par: 'Léa Martin' }]]));
  });
  it('compares the shared content, not how it is written; a repeated id answers for each copy', () => {
    const apres = fiches({ titre: 'Maquette', id: 'b' }, { res: {}, titre: 'Affiche', id: 'a' }, { id: 'a', titre: 'Autre' });
    expect(calcul(avant, apres, journal)).toEqual(new Map([['b', { le: 'y', par: '' }], ['a', { le: t0, par: 'Léa Martin' }]]));
    expect(calcul(avant, fiches({ titre: 'Maquette', id: 'b' }, { res: { e: 1 }, titre: 'Affiche', id: 'a' }), journal)).toBe('inchange');
  });
  it('leaves an unchanged assessment without a stamp when it had none', () => {
    const apres = fiches({ id: 'a', titre: 'Affiche', res: {} }, { id: 'b', titre: 'Maquette' }, { id: 'c' });
    expect(calcul(avant, apres, new Map())).toEqual(new Map([['c', { le: t0, par: 'Léa Martin' }]]));
  });
});

describe('journal text', () => {
  it('reads string members as stamps without author and rewrites them as objects', () => {
    const lu = lireJournal('{"a":"2024-01-01T00:00:00.000Z","b":{"le":"t","par":5},"c":{"par":"x"},"d":7,"__proto__":"p"}');
    expect([...lu]).toEqual([
      ['a', { le: '2024-01-01T00:00:00.000Z', par: '' }],
      ['b', { le: 't', par: '' }],
      ['__proto__', { le: 'p', par: '' }],
    ]);
    expect(ecrireJournal(lu)).toBe('{"a":{"le":"2024-01-01T00:00:00.000Z","par":""},"b":{"le":"t","par":""},"__proto__":{"le":"p","par":""}}');
    expect(lireJournal('[1]').size).toBe(0);
  });
});

describe('change handler and whole-map replacement', () => {
  function monter(initiales: Record<string, string>) {
    const planifies: Record<string, string>[] = [];
    let nom = 'Léa Martin';
    const gestion = creerGestionnaire({
      fichesInitiales: initiales['dnmade.fiches'] ?? null,
      nomCourant: () => nom,
      maintenant: () => new Date(t0),
      planifier: (e) => planifies.push({ ...e }),
    });
    const magasin = new Magasin(entreesDe(Object.entries(initiales)), gestion);
    return { magasin, planifies, renommer: (n: string) => (nom = n) };
  }

  it('does nothing for an equal value or a missing key', () => {
    const { magasin, planifies } = monter({ a: '1' });
    magasin.setItem('a', '1');
    magasin.removeItem('b');
    expect(planifies).toEqual([]);
  });

  it('keeps key order: replaced in place, removed, new last', () => {
    const { magasin } = monter({ a: '1', b: '2', c: '3' });
    magasin.setItem('b', '9');
    magasin.removeItem('a');
    magasin.setItem('a', '0');
    magasin.setItem('__proto__', 'x');
    expect(Object.entries(magasin.entrees())).toEqual([['b', '9'], ['c', '3'], ['a', '0'], ['__proto__', 'x']]);
  });

  it('schedules every change, with the journal written into the same snapshot', () => {
    const { magasin, planifies, renommer } = monter({ 'dnmade.fiches': fiches({ id: 'a', titre: 'T' }) });
    magasin.setItem('dnmade.prefs', '{}');
    expect(planifies.length).toBe(1);
    magasin.setItem('dnmade.fiches', fiches({ id: 'a', titre: 'T2' }));
    const dernier = planifies.at(-1)!;
    expect(dernier['dnmade.fiches']).toContain('T2');
    expect(JSON.parse(dernier['orvel.modifications']!)).toEqual({ a: { le: t0, par: 'Léa Martin' } });
    // A results change leaves the stamp; a rename affects the next stamp only.
    renommer('Léa Durand');
    magasin.setItem('dnmade.fiches', fiches({ id: 'a', titre: 'T2', res: { x: 1 } }));
    expect(JSON.parse(planifies.at(-1)!['orvel.modifications']!)).toEqual({ a: { le: t0, par: 'Léa Martin' } });
    magasin.setItem('dnmade.fiches', fiches({ id: 'a', titre: 'T3' }, { id: 'b' }));
    expect(JSON.parse(planifies.at(-1)!['orvel.modifications']!)).toEqual({ a: { le: t0, par: 'Léa Durand' }, b: { le: t0, par: 'Léa Durand' } });
  });

  it('schedules the snapshot itself when the new journal text equals the stored one', () => {
    const journal = JSON.stringify({ a: { le: t0, par: 'Léa Martin' } });
    const { magasin, planifies } = monter({ 'dnmade.fiches': fiches({ id: 'a', titre: 'T' }), 'orvel.modifications': journal });
    magasin.setItem('dnmade.fiches', fiches({ id: 'a', titre: 'T2' }));
    expect(planifies.length).toBe(1);
    expect(planifies[0]!['dnmade.fiches']).toContain('T2');
  });

  it('replacement ends with exactly the supplied journal and without the keys left out', () => {
    const { magasin } = monter({ 'dnmade.fiches': fiches({ id: 'a' }), 'orvel.modifications': '{}', 'dnmade.promos': '[]', 'orvel.exemple': '{}' });
    const fourni = JSON.stringify({ a: { le: 'avant', par: 'X' }, n: { le: 'recu', par: 'Y' } });
    appliquerRemplacement(magasin, entreesDe([
      ['orvel.modifications', fourni],
      ['dnmade.fiches', fiches({ id: 'a', titre: 'changé' }, { id: 'n' })],
      ['dnmade.promos', '[]'],
    ]));
    expect(magasin.entrees()).toEqual(entreesDe([
      ['dnmade.fiches', fiches({ id: 'a', titre: 'changé' }, { id: 'n' })],
      ['orvel.modifications', fourni],
      ['dnmade.promos', '[]'],
    ]));
  });
});
