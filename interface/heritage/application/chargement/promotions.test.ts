import { describe, expect, it } from 'vitest';
import { stockageMemoire } from '../etat/stockage';
import { charger } from './demarrage';
import promosHeritees from './fixtures/promos-heritees.json';

const data = JSON.stringify({
  diplomes: [{ id: 'd1', nom: 'DN MADE', mention: 'Objet', code: '', duree: 3 }], activeDiplome: 'd1',
  dico: { ues: [], ecs: [], blocs: [], competences: [] }, refs: {}, ecv2: true, nvv2: true,
});
const horloge = () => new Date(2026, 9, 15);

describe('promotions of earlier layouts', () => {
  it('are migrated at start and stored at once, so that student ids survive a restart', () => {
    const st = stockageMemoire({ 'dnmade.data': data, 'dnmade.promos': JSON.stringify(promosHeritees) });
    const premier = charger(st, { horloge });
    const [p1, p2, p3] = premier.promos;
    expect(p1).toMatchObject({ debut: 2023, diplomeId: 'd1', nom: 'DNO-2023-2026' });
    expect(p1).not.toHaveProperty('duree');
    expect(p1!.liste.map((s) => [s.prenom, s.nomFam, s.nom])).toEqual([
      ['Léa', 'Martin', 'Léa Martin'], ['Jean', 'de la Fontaine', 'Jean de la Fontaine'], ['', 'Zoé', 'Zoé'],
    ]);
    expect(p1!.eleves).toBe('Léa Martin\nJean de la Fontaine\nZoé');
    expect(p2).toMatchObject({ debut: 2023, liste: [{ id: 's1', prenom: 'Ana', nomFam: 'Lima' }, { id: 's2' }] });
    expect(p3).toMatchObject({ debut: 2025, nom: 'DNO-2025-2028' });
    for (const s of p1!.liste) expect(s.id).toMatch(/^s[0-9a-z]{11}$/);

    const second = charger(st, { horloge });
    expect(second.promos[0]!.liste.map((s) => s.id)).toEqual(p1!.liste.map((s) => s.id));
    expect(JSON.stringify(second.promos)).toBe(st.entrees.get('dnmade.promos'));
  });

  it('leaves the store alone when nothing needed migrating', () => {
    const st = stockageMemoire({ 'dnmade.data': data, 'dnmade.promos': JSON.stringify(promosHeritees) });
    charger(st, { horloge });
    const ecrit = st.entrees.get('dnmade.promos');
    st.entrees.set('dnmade.promos', ecrit!);
    let ecritures = 0;
    const espion = { ...st, setItem: (k: string, v: string) => { ecritures += k === 'dnmade.promos' ? 1 : 0; st.setItem(k, v); } };
    charger(espion, { horloge });
    expect(ecritures).toBe(0);
  });

  it('derive the start year from the current school year when none is stored', () => {
    const st = stockageMemoire({ 'dnmade.data': data, 'dnmade.promos': '[{"id":"p","annee":2,"eleves":""}]' });
    expect(charger(st, { horloge }).promos[0]!.debut).toBe(2025);
  });
});
