import { describe, expect, it } from 'vitest';
import { copieProfonde } from '../commun/objets';
import { Etat } from '../etat/etat';
import { CLES, stockageMemoire } from '../etat/stockage';
import { projectRef } from '../referentiel/projection';
import type { Donnees } from '../referentiel/types';
import { buildData } from './construction';
import { charger } from './demarrage';
import donneesMatieres from './fixtures/donnees-matieres.json';
import donneesPlates from './fixtures/donnees-plates.json';
import refPlat from './fixtures/ref-plat.json';
import { migrateData } from './migration';

const migrer = (v: unknown) => migrateData(copieProfonde(v) as Record<string, unknown>);
const stocke = (data: Donnees) => {
  const st = stockageMemoire();
  new Etat(st, data, [], [], {}, { critLabel: '' }, {}, {}).donnees.modifier(() => {}, { projection: false });
  return st.entrees.get(CLES.data)!;
};
const nomsDico = (data: Donnees, k: 'ues' | 'ecs') => data.dico[k].map((x) => x.nom);

describe('from the legacy flat referential', () => {
  const data = migrer(buildData(refPlat, ['Carnet', 'Oral']));

  it('builds the dictionary, the referential of d0 and the deliverables', () => {
    expect(data.diplomes).toEqual([{ id: 'd0', nom: 'DN MADE', mention: 'Objet' }]);
    expect(nomsDico(data, 'ues')).toEqual(['UE ATELIERS DE CREATION', 'UE PROFESSIONNALISATION', 'UE HUMANITES']);
    expect(nomsDico(data, 'ecs')).toEqual(['Techniques et savoir-faire', 'Stage', 'Humanités', 'Inconnue']);
    const R = data.refs.d0!;
    // First code met for a year wins; the stage belongs to the unit whose name differed by a hyphen.
    expect(R.ecs[0]).toMatchObject({ ueId: 'u0', sems: ['S1', 'S2', 'S3'], codes: { '1': 'EC 3.1', '2': 'EC 11.1' } });
    expect(R.ecs[1]).toMatchObject({ ueId: 'u1', sems: ['S4'], codes: { '2': 'NE' } });
    expect(R.ecs[3]).toMatchObject({ ueId: 'u0', sems: ['S2'], codes: { '1': 'EC 6' } });
    expect(R.competences[0]!.ecs).toEqual([{ id: 'e0', sems: ['S1', 'S2', 'S3'] }, { id: 'e1', sems: ['S4'] }]);
    expect(data.dico.blocs.map((b) => [b.num, b.nom])).toEqual([['1', 'Outils'], ['2', 'Projet']]);
    expect(data.dico.blocs[0]!.id).toMatch(/^b[0-9a-z]{11}$/);
    expect(data.livrables).toEqual([{ nom: 'Carnet', type: '' }, { nom: 'Oral', type: '' }]);
  });

  it('empties the inherited "DN1"-style year codes only', () => {
    expect(data.niveaux.map((n) => n.code)).toEqual(['', '', 'DN12']);
    expect(projectRef(data).competences[0]!.ecs.map((e) => e.dn)).toEqual(['DNO1', 'DNO1', 'DNO2', 'DNO2']);
  });
});

describe('from the flat layout with subjects', () => {
  const data = migrer(donneesPlates);

  it('merges elements with the same key into one dictionary item per kind', () => {
    expect(data.dico.ues).toEqual([{ id: 'u1', nom: 'UE Ateliers', code: 'UE 3', couleur: '#79A9D3' }]);
    expect(data.refs.dA!.ues).toEqual([{ id: 'u1', sems: ['S1', 'S3'] }]);
    expect(data.refs.dB!.ues).toEqual([{ id: 'u1', sems: ['S1', 'S2', 'S3', 'S4', 'S5', 'S6'] }]);
    expect(data.dico.ecs.map((e) => [e.id, e.nom, e.couleur])).toEqual([
      ['e1', 'Pratique plastique', '#111111'], ['e3', 'Dessin', '#9aa2ae'], ['e4', 'Sans semestre', '#9aa2ae'],
    ]);
    expect(data.refs.dA!.ecs[0]).toMatchObject({ id: 'e1', ueId: 'u1', sems: ['S1', 'S2', 'S3'], codes: { '1': 'EC 3.1', '2': 'EC 11.1' } });
    expect(data.refs.dB!.ecs).toEqual([{ id: 'e3', ueId: 'u1', sems: ['S1'], ects: '', codes: { '1': 'EC 1.5', '3': 'EC 17.5' } }]);
    expect(data.dico.blocs.map((b) => b.id)).toEqual(['b1']);
    expect(data.refs.dB!.blocs).toEqual([{ id: 'b1' }]);
  });

  it('turns course ids into links, with the course semesters where a link has none', () => {
    expect(data.refs.dA!.competences).toEqual([{ id: 'c1', bloc: '1', ecs: [{ id: 'e1', sems: ['S1', 'S2', 'S3'] }] }]);
    expect(data.refs.dB!.competences).toEqual([{ id: 'c2', bloc: '', ecs: [{ id: 'e3', sems: ['S1'] }] }]);
    expect(data.livrables).toEqual([{ nom: 'Carnet de projet', type: '' }, { nom: 'Maquette', type: 'Plastique' }]);
    expect(data.ecv2).toBe(true);
  });
});

describe('from the layout with subjects and one course per year', () => {
  const data = migrer(donneesMatieres);

  it('merges the courses of one teaching into one with a code per year', () => {
    expect(data.refs.d1!.ecs).toEqual([
      { id: 'e1', ueId: 'u1', sems: ['S1', 'S2', 'S3', 'S4'], ects: '4', codes: { '1': 'EC 1.1', '2': 'EC 9.1' } },
      { id: 'e5', ueId: 'u1', sems: ['S1'], ects: '', codes: { '1': 'EC 1.5' } },
    ]);
    expect(data.refs.d1!.competences[0]!.ecs).toEqual([{ id: 'e1', sems: ['S1', 'S2', 'S3', 'S4'] }, { id: 'e5', sems: ['S1'] }]);
    expect('matieres' in data.dico || 'matieres' in data.refs.d1! || 'diplome' in data).toBe(false);
  });

  it('keeps the dictionary courses that no referential uses', () => {
    expect(data.dico.ecs).toEqual([
      { id: 'e1', nom: 'Pratique plastique', couleur: '#222222' },
      { id: 'e5', nom: 'Histoire', couleur: '#444444' },
      { id: 'eX', nom: 'Cours du dictionnaire seul', couleur: '#9aa2ae' },
    ]);
  });
});

describe('loading twice', () => {
  it.each([
    ['flat referential', buildData(refPlat, [])],
    ['flat layout', donneesPlates],
    ['subjects', donneesMatieres],
  ])('gives the same record from the %s', (_, source) => {
    const une = stocke(migrer(source));
    const deux = stocke(migrateData(JSON.parse(une)));
    expect(deux).toBe(une);
    expect(Object.keys(JSON.parse(une))).not.toEqual(expect.arrayContaining(['ues']));
    for (const champ of ['ues', 'ecs', 'blocs', 'competences', '_viewOf']) expect(JSON.parse(une)).not.toHaveProperty(champ);
  });
});

describe('reading damaged records', () => {
  it('never throws on wrong-typed members', () => {
    const abime = {
      diplomes: [null, { id: 5 }, { id: 'dX', nom: 3 }], activeDiplome: 'x', niveaux: 'non',
      dico: { ues: [null, { id: 'u1', nom: 'U' }], ecs: 'x', blocs: {}, competences: [{ id: 'c1', code: 1 }] },
      refs: { dX: { ues: [{ id: 'u1', sems: 'S1' }], ecs: [{ id: 'e', codes: 'x', sems: 3 }], competences: [{ id: 'c1', ecs: [null, { id: 'e' }] }] } },
      livrables: [3, 'A'], enseignants: {},
    };
    const data = migrer(abime);
    expect(data.diplomes).toEqual([{ id: 'dX', nom: '', mention: '' }]);
    expect(data.ues![0]!.sems).toEqual(['S1', 'S2', 'S3', 'S4', 'S5', 'S6']);
    expect(data.livrables).toEqual([{ nom: 'A', type: '' }]);
    expect(() => projectRef(data)).not.toThrow();
  });

  it('keeps keys such as __proto__ as ordinary keys', () => {
    const data = migrer(JSON.parse('{"diplomes":[{"id":"__proto__","nom":"D","mention":""}],"dico":{},"refs":{"__proto__":{"ues":[{"id":"u"}]}},"affectH":{"2025-2026":{"constructor":{"e":["t"]}}}}'));
    expect(Object.getPrototypeOf(data.refs)).toBeNull();
    expect(data.refs['__proto__']!.ues).toEqual([{ id: 'u' }]);
    expect(JSON.parse(stocke(data)).refs).toEqual(JSON.parse('{"__proto__":{"ues":[{"id":"u"}],"ecs":[],"blocs":[],"competences":[]}}'));
    expect(data.affectH!['2025-2026']!['constructor']).toEqual({ e: ['t'] });
  });
});

describe('start-up', () => {
  it('a fresh store yields the default establishment, written once', () => {
    const st = stockageMemoire({ 'dnmade.hist': '[]', 'dnmade.device': '"phone"' });
    const etat = charger(st);
    expect(etat.DATA.diplomes).toEqual([{ id: 'd0', nom: 'Diplôme', mention: '' }]);
    expect(etat.DATA.dico).toEqual({ ues: [], ecs: [], blocs: [], competences: [] });
    expect(etat.DATA.livrables).toHaveLength(10);
    expect(etat.DATA.livrables[9]).toEqual({ nom: 'Oral de présentation de projet', type: '' });
    expect([...st.entrees.keys()]).toEqual(['dnmade.device']);
    etat.donnees.modifier(() => {}, { projection: false });
    expect(JSON.parse(st.entrees.get('dnmade.data')!)).toMatchObject({ diplomes: [{ id: 'd0' }], refs: { d0: { ues: [] } } });
  });

  it.each([
    ['dnmade.data', '[1,2]'], ['dnmade.data', 'pas du JSON'], ['dnmade.data', ''], ['dnmade.promos', '{}'],
    ['dnmade.fiches', 'null'], ['dnmade.draft', '[]'], ['dnmade.prefs', '"x"'], ['dnmade.modules', '3'],
  ])('reads %s holding %j as its default', (cle, texte) => {
    const etat = charger(stockageMemoire({ [cle]: texte }));
    expect(etat.DATA.diplomes[0]!.id).toBe('d0');
    expect(etat.promos).toEqual([]);
    expect(etat.fiches).toEqual([]);
    expect(etat.F).toEqual({});
    expect(etat.PREFS).toEqual({ critLabel: 'Compétence opérationnelle' });
    expect(etat.MOD).toEqual({});
  });

  it('reads the legacy referential and deliverables when there is no school record', () => {
    const etat = charger(stockageMemoire({ 'dnmade.ref': JSON.stringify(refPlat), 'dnmade.supports': '["Carnet"]' }));
    expect(etat.DATA.diplomes[0]).toMatchObject({ nom: 'DN MADE', mention: 'Objet' });
    expect(etat.REF.competences.map((k) => k.code)).toEqual(['C1.1', 'C2.1']);
    expect(etat.DATA.livrables).toEqual([{ nom: 'Carnet', type: '' }]);
  });
});
