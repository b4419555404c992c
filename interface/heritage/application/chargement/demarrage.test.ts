import { describe, expect, it } from 'vitest';
import { stockageMemoire } from '../etat/stockage';
import { charger } from './demarrage';

// The saved assessments read after the screens' first frame: until then nothing reads or writes
// them, and whatever first uses them gets, and writes, the whole record.
describe('saved assessments read at their first use', () => {
  const quand = new Date('2026-12-16T01:02:03.456Z');
  const fiches = [{ id: 'a', titre: 'Un' }, { id: 'b', titre: 'Deux' }, { id: 'a', titre: 'Trois' }];

  const demarrer = (entrees: Record<string, string>) => {
    const st = stockageMemoire({ 'dnmade.promos': '[{"id":"p1","liste":[]}]', ...entrees });
    const lectures: string[] = [];
    const getItem = st.getItem;
    st.getItem = (cle) => {
      lectures.push(cle);
      return getItem(cle);
    };
    const etat = charger(st, { horloge: () => quand, evaluationsDifferees: true });
    return { st, etat, lues: () => lectures.includes('dnmade.fiches') };
  };
  const stockees = (st: ReturnType<typeof stockageMemoire>) => JSON.parse(st.entrees.get('dnmade.fiches')!);

  it('are not read at load; the first use reads them whole, their ids told apart and stored at once', () => {
    const { st, etat, lues } = demarrer({ 'dnmade.fiches': JSON.stringify(fiches) });
    expect([lues(), etat.evaluations.lu, etat.promos.length]).toEqual([false, false, 1]);
    expect(etat.fiches.map((f) => f.titre)).toEqual(['Un', 'Deux', 'Trois']);
    expect(etat.evaluations.lu).toBe(true);
    const ids = stockees(st).map((f: { id: string }) => f.id);
    expect(ids.slice(0, 2)).toEqual(['a', 'b']);
    expect(ids[2]).not.toBe('a');
    expect(etat.fiches[2]!.id).toBe(ids[2]);
  });

  it.each([
    ['modifier', (e: ReturnType<typeof demarrer>['etat']) => e.evaluations.modifier((l) => l.push({ id: 'n' }))],
    ['modifierSi', (e: ReturnType<typeof demarrer>['etat']) => e.evaluations.modifierSi((l) => (l.push({ id: 'n' }), true))],
    ['remplacer', (e: ReturnType<typeof demarrer>['etat']) => e.evaluations.remplacer([...e.fiches, { id: 'n' }])],
  ])('a change by %s before the read writes the whole record with it', (_nom, changer) => {
    const { st, etat } = demarrer({ 'dnmade.fiches': JSON.stringify(fiches.slice(0, 2)) });
    changer(etat);
    expect(stockees(st).map((f: { id: string }) => f.id)).toEqual(['a', 'b', 'n']);
  });

  it('keep an unreadable text aside at the read, before any replacement overwrites it, and report it', () => {
    const texte = '[{"id":"a","titre":"Ass';
    const { st, etat, lues } = demarrer({ 'dnmade.fiches': texte });
    expect([lues(), etat.misesDeCote]).toEqual([false, []]);
    etat.evaluations.remplacer([{ id: 'n' }]);
    const copie = 'dnmade.fiches.illisible.2026-12-16T01:02:03Z';
    expect(etat.misesDeCote).toEqual([{ cle: 'dnmade.fiches', copie }]);
    expect(st.entrees.get(copie)).toBe(texte);
    expect(stockees(st)).toEqual([{ id: 'n' }]);
  });
});

describe('a blank draft begun before the saved assessments are read', () => {
  it.each([
    ['none stored', undefined, true],
    ['an empty one stored', '{}', true],
    ['a saved assessment opened', JSON.stringify({ id: 'a', titre: 'Un' }), false],
  ])('with %s: a draft holding a saved id gets another only when it was begun blank', (_cas, brouillon, change) => {
    const st = stockageMemoire({ 'dnmade.fiches': JSON.stringify([{ id: 'a', titre: 'Un' }]), ...(brouillon ? { 'dnmade.draft': brouillon } : {}) });
    const etat = charger(st, { evaluationsDifferees: true });
    // The start's blank draft, drawn without the saved ids, happened on a taken one.
    if (change) etat.brouillon.initialiser({ id: 'a', titre: '' });
    expect(etat.fiches.map((f) => f.id)).toEqual(['a']);
    expect(etat.F.id !== 'a').toBe(change);
    if (change) expect(JSON.parse(st.entrees.get('dnmade.draft')!).id).toBe(etat.F.id);
  });
});
