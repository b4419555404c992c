import { describe, expect, it } from 'vitest';
import { charger } from '../chargement/demarrage';
import { stockageMemoire } from '../etat/stockage';
import { ecole } from './fixtures/ecole';
import { assocFor, materialize, refOf, refRemove } from './modele';
import { projectRef } from './projection';

describe('editing one referential', () => {
  it('proposes an entry copied from another mention, fitted to the target', () => {
    const data = ecole();
    // e1 is in the other mention under a unit the target does not retain: it takes the target's first unit.
    expect(assocFor(data, 'dO', 'ecs', 'e1')).toEqual({ id: 'e1', ueId: 'u1', sems: ['S1'], ects: '', codes: { '1': 'EC 1.1' } });
    expect(assocFor(data, 'dE', 'ecs', 'e1')).toEqual({ id: 'e1', ueId: 'u3', sems: ['S1', 'S2', 'S3', 'S4'], ects: '3', codes: { '1': 'EC 2.3', '2': 'EC 10.3' } });
    expect(assocFor(data, 'dE', 'ecs', 'e2')).toEqual({ id: 'e2', ueId: 'u3', sems: ['S1'], ects: '', codes: { '1': 'EC 9' } });
    expect(assocFor(data, 'dE', 'competences', 'c2')).toEqual({ id: 'c2', bloc: '2', ecs: [{ id: 'e1', sems: ['S1', 'S3', 'S5'] }] });
    expect(assocFor(data, 'dE', 'ues', 'u2')).toEqual({ id: 'u2', sems: [] });
    expect(assocFor(data, 'dE', 'ues', 'inconnue')).toEqual({ id: 'inconnue', sems: ['S1', 'S2', 'S3', 'S4', 'S5', 'S6'] });
    expect(assocFor(data, 'dE', 'blocs', 'b1')).toEqual({ id: 'b1' });
  });

  it('removes an element with what depends on it, in that referential only', () => {
    const data = ecole();
    refRemove(refOf(data, 'dO'), 'ues', 'u1');
    expect(refOf(data, 'dO').ecs.filter((c) => c.ueId === '').map((c) => c.id)).toEqual(['e1', 'e2', 'e3', 'e5', 'fantome']);
    expect(projectRef(materialize(data)).ecs.map((c) => c.id)).toEqual(['e4']);
    refRemove(refOf(data, 'dO'), 'ecs', 'e1');
    expect(refOf(data, 'dO').competences.map((k) => k.ecs!.map((l) => l.id))).toEqual([['e2', 'e4'], ['e3', 'e5'], []]);
    refRemove(refOf(data, 'dO'), 'blocs', 'b1');
    expect(refOf(data, 'dO').competences[1]!.bloc).toBe('1');
    expect(refOf(data, 'dE').ecs[0]).toMatchObject({ id: 'e1', ueId: 'u3' });
  });
});

describe('numbers where texts are kept', () => {
  it('reads a block number and a competency block stored as numbers as their text, and saves them back', () => {
    const data = ecole();
    const R = refOf(data, data.activeDiplome);
    const competence = R.competences.find((k) => k.bloc)!;
    const bloc = data.dico.blocs[0]!;
    (bloc as unknown as Record<string, unknown>).num = 7;
    (competence as unknown as Record<string, unknown>).bloc = 7;
    const st = stockageMemoire({ 'dnmade.data': JSON.stringify(data) });
    const etat = charger(st);
    expect(etat.DATA.blocs!.find((b) => b.id === bloc.id)?.num).toBe('7');
    expect(etat.DATA.competences!.find((k) => k.id === competence.id)?.bloc).toBe('7');
    etat.donnees.modifier(() => {});
    const lu = JSON.parse(st.entrees.get('dnmade.data')!);
    expect(lu.dico.blocs[0].num).toBe('7');
    expect(refOf(lu, data.activeDiplome).competences.find((k) => k.id === competence.id)!.bloc).toBe('7');
  });
});
