import { describe, expect, it } from 'vitest';
import { charger } from '../chargement/demarrage';
import { ecole } from '../referentiel/fixtures/ecole';
import { idEnseignant, newId, uid } from './identifiants';
import { accesseur, stockageMemoire } from './stockage';

describe('identifiers', () => {
  it('have their fixed forms', () => {
    const ids = Array.from({ length: 2000 }, () => uid());
    for (const id of ids) expect(id).toMatch(/^[0-9a-z]{7}$/);
    expect(new Set(ids).size).toBe(ids.length);
    expect(newId('s', Date.UTC(2026, 0, 1))).toMatch(/^smjuohs00[0-9a-z]{3}$/);
    expect(idEnseignant(36 ** 7)).toBe('t10000000');
  });

  it('draw a uid again while it is in use', () => {
    const pris = new Set<string>();
    let appels = 0;
    const id = uid((x) => {
      appels++;
      if (appels < 3) {
        pris.add(x);
        return true;
      }
      return pris.has(x);
    });
    expect(appels).toBeGreaterThanOrEqual(3);
    expect(pris.has(id)).toBe(false);
  });
});

describe('LS', () => {
  it('reads a wrong-typed entry as the default of its kind', () => {
    const LS = accesseur(stockageMemoire({ a: '{"x":1}', b: '[1]', c: '"texte"', d: 'null', e: '[2]' }));
    expect([LS.get('a', []), LS.get('b', {}), LS.get('c', 0), LS.get('d', 'defaut'), LS.get('e', [])]).toEqual([[], {}, 0, 'defaut', [2]]);
    LS.set('f', { y: 2 });
    expect(LS.get('f', {})).toEqual({ y: 2 });
  });
});

describe('unreadable entries', () => {
  const quand = new Date('2026-12-16T01:02:03.456Z');

  it.each([
    ['damaged JSON', 'dnmade.fiches', '[{"id":"a","titre":"Ass'],
    ['a record where a list is kept', 'dnmade.fiches', '{"id":"a"}'],
    ['a list where a record is kept', 'dnmade.data', '[1,2]'],
    ['null', 'dnmade.promos', 'null'],
    ['results nested 100,000 deep', 'dnmade.fiches', `[{"id":"a","res":${'['.repeat(100_000)}${']'.repeat(100_000)}}]`],
  ])('%s reads as the default, its text kept aside and the entry removed', (_nom, cle, texte) => {
    const st = stockageMemoire({ [cle]: texte, 'dnmade.modules': '{"eleves":true}' });
    const etat = charger(st, { horloge: () => quand });
    const copie = `${cle}.illisible.2026-12-16T01:02:03Z`;
    expect(etat.misesDeCote).toEqual([{ cle, copie }]);
    expect(st.entrees.get(copie)).toBe(texte);
    expect(st.entrees.has(cle)).toBe(false);
    // The next start finds nothing to keep aside; a second damaged text the same second gets its own copy.
    expect(charger(st, { horloge: () => quand }).misesDeCote).toEqual([]);
    st.setItem(cle, texte + 'x');
    expect(charger(st, { horloge: () => quand }).misesDeCote).toEqual([{ cle, copie: copie + '.2' }]);
    expect(st.entrees.get(copie)).toBe(texte);
  });

  it('tells apart the later of two records that share an id, and stores the new id at once', () => {
    const st = stockageMemoire({
      'dnmade.fiches': JSON.stringify([{ id: 'a', titre: 'Un' }, { id: 'b' }, { id: 'a', titre: 'Deux' }]),
      'dnmade.promos': JSON.stringify([{ id: 'p', nom: 'P1', liste: [] }, { id: 'p', nom: 'P2', liste: [] }]),
    });
    const etat = charger(st);
    const ids = etat.fiches.map((f) => f.id);
    expect(ids.slice(0, 2)).toEqual(['a', 'b']);
    expect(ids[2]).toMatch(/^[0-9a-z]{7}$/);
    expect(new Set(ids).size).toBe(3);
    expect(JSON.parse(st.entrees.get('dnmade.fiches')!).map((f: { titre?: string }) => f.titre)).toEqual(['Un', undefined, 'Deux']);
    expect(JSON.parse(st.entrees.get('dnmade.fiches')!)[2].id).toBe(ids[2]);
    const promos = JSON.parse(st.entrees.get('dnmade.promos')!);
    expect(promos[0].id).toBe('p');
    expect(promos[1].id).not.toBe('p');
  });
});

describe('record accessors', () => {
  it('write through on every change, only on a real one for modifierSi, and not when the change throws', () => {
    const st = stockageMemoire({ 'dnmade.promos': '[{"id":"p1"}]' });
    const etat = charger(st);
    const lu = () => JSON.parse(st.entrees.get('dnmade.promos')!);
    expect(etat.promotions.modifier((promos) => promos.push({ id: 'p2' } as never))).toBe(2);
    expect(lu().map((p: { id: string }) => p.id)).toEqual(['p1', 'p2']);
    st.entrees.delete('dnmade.promos');
    expect(etat.promotions.modifierSi(() => false)).toBe(false);
    expect(st.entrees.has('dnmade.promos')).toBe(false);
    expect(() => etat.promotions.modifier(() => { throw new Error('x'); })).toThrow();
    expect(st.entrees.has('dnmade.promos')).toBe(false);
    etat.brouillon.remplacer({ id: 'f1' });
    expect([etat.F, JSON.parse(st.entrees.get('dnmade.draft')!)]).toEqual([{ id: 'f1' }, { id: 'f1' }]);
  });

  it('store the school data without touching the projection or the draft when asked', () => {
    const st = stockageMemoire({ 'dnmade.data': JSON.stringify(ecole()) });
    const etat = charger(st);
    let repeintes = 0;
    etat.surRepeinte(() => repeintes++);
    const REF = etat.REF;
    etat.donnees.modifier((DATA) => { DATA.moi = 't1'; }, { projection: false });
    expect(JSON.parse(st.entrees.get('dnmade.data')!).moi).toBe('t1');
    expect(etat.REF).toBe(REF);
    expect([repeintes, st.entrees.has('dnmade.draft')]).toEqual([0, false]);
  });
});

describe('commits', () => {
  const demarrer = (brouillon: object) => {
    const st = stockageMemoire({ 'dnmade.data': JSON.stringify(ecole()), 'dnmade.draft': JSON.stringify(brouillon) });
    return { st, etat: charger(st) };
  };

  it('a change of the school data writes the view back, stores the record without it, and keeps every draft line', () => {
    const { st, etat } = demarrer({ titre: 'Projet', items: [{ code: 'C1.1' }, { code: 'C7.7' }] });
    let repeintes = 0;
    etat.surRepeinte(() => repeintes++);
    etat.donnees.modifier((DATA) => {
      DATA.competences!.find((k) => k.code === 'C1.1')!.libelle = 'Nouveau libellé';
    });
    const stocke = JSON.parse(st.entrees.get('dnmade.data')!);
    for (const champ of ['ues', 'ecs', 'blocs', 'competences', '_viewOf']) expect(stocke).not.toHaveProperty(champ);
    expect(stocke.dico.competences.find((c: { id: string }) => c.id === 'c1').libelle).toBe('Nouveau libellé');
    expect(etat.REF.competences.find((k) => k.code === 'C1.1')!.libelle).toBe('Nouveau libellé');
    expect(JSON.parse(st.entrees.get('dnmade.draft')!).items).toEqual([{ code: 'C1.1' }, { code: 'C7.7' }]);
    expect(repeintes).toBe(1);
    etat.donnees.modifier(() => {}, { repeindre: false });
    expect(repeintes).toBe(1);
  });

  it('rebuilds the view for a newly active mention after writing the old one back', () => {
    const { etat } = demarrer({});
    etat.donnees.modifier((DATA) => {
      DATA.ecs![0]!.ects = '6';
      DATA.activeDiplome = 'dE';
    }, { repeindre: false });
    expect(etat.DATA.refs.dO!.ecs[0]!.ects).toBe('6');
    expect(etat.DATA._viewOf).toBe('dE');
    expect(etat.REF.meta.mention).toBe('Espace');
  });

  it('rebuilds the view after a change of the dictionary', () => {
    const { etat } = demarrer({});
    etat.donnees.modifier((DATA) => {
      DATA.dico.ues[0]!.nom = 'Ateliers';
    }, { repeindre: false, depuisDico: true });
    expect(etat.DATA.ues![0]!.nom).toBe('Ateliers');
  });

  it('takes the school year of the draft when it has dates', () => {
    const { etat } = demarrer({ date: '2024-03-02', distribPrev: '' });
    expect(etat.anneeCourante()).toBe('2023-2024');
    etat.brouillon.modifier((F) => {
      F.distribPrev = '2024-09-03';
    });
    expect(etat.anneeCourante()).toBe('2024-2025');
  });
});
