import { describe, expect, it } from 'vitest';
import { buildData, SUPPORTS_DEF } from '../chargement/construction';
import { migrateData } from '../chargement/migration';
import { projectRef } from './projection';
import { REF_DEFAULT } from './ref-default';

describe('the built-in example referential', () => {
  const brut = REF_DEFAULT();
  const data = migrateData(buildData(brut, SUPPORTS_DEF));
  const REF = projectRef(data);

  it('has the stated blocks, units, families and competency codes', () => {
    expect(brut.blocs).toHaveLength(11);
    expect(brut.familles).toHaveLength(13);
    expect(REF.ues.map((u) => u.nom)).toEqual([
      'UE HUMANITES et CULTURE', 'UE METHODOLOGIES, TECHNIQUES ET LANGUES', 'UE ATELIERS DE CREATION', 'UE PROFESSIONNALISATION',
    ]);
    expect(REF.competences.map((k) => k.code).join(' ')).toBe(
      'C1.1 C2.1 C2.2 C3.1 C3.2 C3.3 C4.1 C4.2 C4.3 C4.4 C5.1 C5.2 C5.3 C5.4 C6.1 C6.2 C7.1 C7.2 C8.1 C8.2 C8.3 ' +
        'C9.1 C9.2 C9.3 C10.1 C10.2 C10.3 C10.4 C10.5 C10.6 C10.7 C11.1 C11.2 C11.3 C11.4 C11.5 C11.6');
    expect(REF.competences.every((k) => k.libelle.length > 20 && k.bloc === k.code.slice(1).split('.')[0])).toBe(true);
    expect(data.niveaux.map((n) => [n.code, n.label])).toEqual([['', 'Initié'], ['', 'Guidé'], ['', 'Autonomie']]);
  });

  it('codes each family per year', () => {
    const codes = Object.fromEntries(REF.ecs.map((c) => [c.nom, [c.codes['1'] ?? '', c.codes['2'] ?? '', c.codes['3'] ?? ''].join('|')]));
    expect(codes).toEqual({
      'Humanités': 'EC 1.1|EC 9.1|EC 17.1',
      'Culture des arts, du design et des techniques': 'EC 1.2|EC 9.2|EC 17.2',
      "Outils d'expression et d'exploration créative": 'EC 2.1|EC 10.1|EC 18.1',
      'Technologies et matériaux': 'EC 2.2|EC 10.2|EC 18.2',
      'Outils et langages numériques': 'EC 2.3|EC 10.3|EC 18.3',
      'Langues vivantes': 'EC 2.4|EC 10.4|EC 18.4',
      'Contextes économiques et juridiques': 'EC 2.5|EC 10.5|EC 18.5',
      'Techniques et savoir-faire': 'EC 3.1|EC 11.1|EC 19.1',
      'Pratiques et mises en œuvre du projet': 'EC 3.2|EC 11.2|EC 19.2',
      'Communication et médiation du projet': 'EC 3.3|EC 11.3|EC 19.3',
      'Démarche de recherche en lien avec la pratique de projet': '|EC 11.4|EC 19.4',
      "Parcours de professionnalisation et poursuite d'étude": 'EC 4|EC 12|EC 20.1',
      'Stage': '|NE|EC 20.2',
    });
    expect(REF.ecs.find((c) => c.nom === 'Stage')!.sems).toEqual(['S4', 'S5']);
  });

  it('holds 470 links, from 58 in S1 to 99 in S4, all reaching the projection', () => {
    const liens = brut.competences.flatMap((k) => k.ecs);
    const parSemestre = (sems: string[]) => ['S1', 'S2', 'S3', 'S4', 'S5', 'S6'].map((s) => sems.filter((x) => x === s).length);
    expect(liens).toHaveLength(470);
    expect(parSemestre(liens.map((l) => l.sem))).toEqual([58, 70, 85, 99, 88, 70]);
    expect(parSemestre(REF.competences.flatMap((k) => k.ecs.map((e) => e.sem)))).toEqual([58, 70, 85, 99, 88, 70]);
  });
});
