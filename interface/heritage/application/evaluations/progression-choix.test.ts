import { describe, expect, it } from 'vitest';
import { migrateData } from '../chargement/migration';
import { copieProfonde } from '../commun/objets';
import { anneeScolaire } from '../etablissement/annee-scolaire';
import type { Promo } from '../etablissement/types';
import { ecole as fixture } from '../referentiel/fixtures/ecole';
import { projectRef } from '../referentiel/projection';
import { ficheVierge } from './fiche';
import { competencesListees, correspond, pickProgress } from './progression-choix';

const jour = new Date(2026, 9, 5, 12);
const data = migrateData(copieProfonde(fixture()) as never);
const REF = projectRef(data);
const eleves = [{ id: 'a', prenom: '', nomFam: 'A', nom: 'A' }, { id: 'b', prenom: '', nomFam: 'B', nom: 'B' }];
const promos: Promo[] = [{ id: 'p1', nom: 'DNO-2025-2028', debut: 2025, diplomeId: 'dO', liste: eleves, eleves: '' }];
const ctx = (elevesModule: boolean) => ({
  aujourdhui: '2026-10-05', eleves: elevesModule, ecole: { data, promos, aujourdhui: jour, anneeCourante: anneeScolaire(null, jour) },
});

function courante(semestre: string) {
  const F = ficheVierge({ semestre, ech: undefined, aujourdhui: jour });
  F.classes = ['DNO-2025-2028'];
  return F;
}

describe('what the promotion’s other assessments cover', () => {
  it('tells evaluated, in progress, planned, seen in another semester, and to assess', () => {
    const autre = (id: string, semestre: string, code: string, extra: Record<string, unknown> = {}): Record<string, unknown> =>
      ({ id, titre: id === 'x' ? '' : 'Évaluation ' + id, date: '2026-09-20', classes: ['DNO-2025-2028'], semestre, items: [{ code, op: '' }], ...extra });
    const fiches = [
      autre('ok', 'S3', 'C2.1', { suivi: { evalue: '2026-10-01' }, res: { a: { n: { 'one:C2.1': 0 } }, b: { n: { 'one:C2.1': 3 } } } }),
      autre('vu', 'S1', 'C1.1'),
      autre('x', 'S3', 'C1.2', { promoId: 'p1', classes: [] }),
    ];
    const F = courante('S3');
    const comps = [...REF.competences, { code: 'C1.2', libelle: '', bloc: '', ecs: [] }];
    const carte = pickProgress(F, comps, fiches, promos, ctx(true))!;
    expect(Object.fromEntries([...carte].map(([k, c]) => [k, [c.etat, c.libelle, c.titres]]))).toEqual({
      'C2.1': ['ok', 'Évaluée', 'Évaluation ok (20/09/2026)'],
      'C1.1': ['autre', 'Vue au S1', ''],
      'C1.2': ['prevue', 'Prévue · préparée', 'Sans titre (20/09/2026)'],
    });
    delete (fiches[0]!.res as Record<string, unknown>).b;
    expect(pickProgress(F, comps, fiches, promos, ctx(true))!.get('C2.1')!.libelle).toBe('En cours · 1/2');
    expect(pickProgress(F, comps, fiches, promos, ctx(false))!.get('C2.1')!.libelle).toBe('Évaluée');
    expect(pickProgress({ ...F, id: 'ok' }, comps, fiches, promos, ctx(true))!.get('C2.1')!.etat).toBe('todo');
    expect(pickProgress({ ...F, classes: ['Inconnue'] }, comps, fiches, promos, ctx(true))).toBeNull();
  });

  it('narrows to the chosen courses, keeps chosen competencies, and searches without accents', () => {
    const F = courante('S1');
    expect(competencesListees(REF, F, [], false).map((k) => k.code)).toEqual(['C2.1', 'C1.1']);
    expect(competencesListees(REF, F, ['EC 2.3'], false)).toHaveLength(2);
    expect(competencesListees(REF, F, ['EC 99'], false)).toEqual([]);
    F.items = [{ code: 'C1.1', ecs: [], op: '', libelle: '', livrables: [] }];
    expect(competencesListees(REF, F, ['EC 99'], false).map((k) => k.code)).toEqual(['C1.1']);
    expect(competencesListees(REF, F, ['EC 99'], true)).toHaveLength(2);
    expect([correspond(' ÉLÈVE ', 'C1', 'Écouter les élèves', ''), correspond('projet', 'C1', 'x', 'Projet'), correspond('z', 'C1', 'x', '')]).toEqual([true, true, false]);
  });
});
