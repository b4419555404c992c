import { describe, expect, it } from 'vitest';
import { migrateData } from '../chargement/migration';
import { copieProfonde, dict } from '../commun/objets';
import { anneeScolaire } from '../etablissement/annee-scolaire';
import type { Ecole, Promo } from '../etablissement/types';
import { ecole as fixture } from '../referentiel/fixtures/ecole';
import { projectRef } from '../referentiel/projection';
import { anneeFiche, applySemDate, semSuggere, suivreAnnee } from './calendrier';
import { ficheVierge, setClasses, type Fiche } from './fiche';
import { basculerEc, basculerUe, ecsAffectes } from './rattachement';

const octobre = new Date(2026, 9, 5, 12);

function monEcole(): Ecole {
  const data = migrateData(copieProfonde(fixture()) as never);
  const promo = (id: string, debut: number, diplomeId = 'dO'): Promo => ({ id, nom: '', debut, diplomeId, liste: [], eleves: '' });
  const promos = [promo('p1', 2026), promo('p2', 2025), promo('p3', 2026, 'dE')];
  promos.forEach((p) => (p.nom = `${p.diplomeId === 'dO' ? 'DNO' : 'ESP'}-${p.debut}-${p.debut + 3}`));
  return { data, promos, aujourdhui: octobre, anneeCourante: anneeScolaire(null, octobre) };
}

function choisir(e: Ecole, f: Fiche, ...noms: string[]) {
  setClasses(f, noms);
  f.promoId = e.promos.find((p) => f.classes.includes(p.nom))?.id ?? '';
  suivreAnnee(e, f, projectRef(e.data));
}

describe('year of study and semester', () => {
  it('places a year-2 promotion in S3 in October, in S4 with a distribution in March, unless picked by hand', () => {
    const e = monEcole();
    const REF = projectRef(e.data);
    const f = ficheVierge({ semestre: 'S1', ech: undefined, aujourdhui: octobre });
    f.date = '2026-10-05';
    choisir(e, f, 'DNO-2025-2028');
    expect([anneeFiche(e, f), f.semestre]).toEqual([2, 'S3']);
    f.distribPrev = '2027-03-01';
    expect(applySemDate(e, f, REF)).toBe(true);
    expect(f.semestre).toBe('S4');
    f.semManuel = true;
    f.semestre = 'S3';
    f.distribPrev = '2026-11-01';
    expect(applySemDate(e, f, REF)).toBe(false);
    // A promotion of another year moves a hand-picked semester into that year.
    choisir(e, f, 'DNO-2026-2029');
    expect(f.semestre).toBe('S1');
  });

  it('reads the year from names that match no promotion, and only when they agree', () => {
    const e = monEcole();
    const f = ficheVierge({ semestre: 'S1', ech: undefined, aujourdhui: octobre });
    for (const [noms, annee] of [[['DNMADE-2'], 2], [['Classe 3 B'], 3], [['DNO-2026-2029', 'ESP-2026-2029'], 1], [['DNO-2026-2029', 'X-2'], 0], [['Sans chiffre'], 0]] as const) {
      setClasses(f, noms);
      f.promoId = '';
      expect(anneeFiche(e, f)).toBe(annee);
    }
    setClasses(f, ['Sans chiffre']);
    expect(semSuggere(e, f)).toBeNull();
  });
});

describe('units and courses', () => {
  it('releases a unit with its courses, and a unit with its last course', () => {
    const e = monEcole();
    const REF = projectRef(e.data);
    const f = ficheVierge({ semestre: 'S1', ech: undefined, aujourdhui: octobre });
    basculerUe(f, REF, 'UE Ateliers');
    expect([f.ues, f.ecCodes]).toEqual([['UE Ateliers'], ['EC 2.3']]);
    basculerEc(f, REF, 'EC 2.3');
    expect([f.ues, f.ecCodes]).toEqual([[], []]);
    basculerEc(f, REF, 'EC 2.3');
    expect([f.ues, f.ecCodes]).toEqual([['UE Ateliers'], ['EC 2.3']]);
    basculerUe(f, REF, 'UE Ateliers');
    expect([f.ues, f.ecCodes]).toEqual([[], []]);
  });

  it('narrows courses to the chosen teachers’ service only once the promotions have one this year', () => {
    const e = monEcole();
    e.data.enseignants = [{ id: 't1', prenom: 'A', nomFam: 'B', nom: 'A B' }];
    const f = ficheVierge({ semestre: 'S3', ech: undefined, aujourdhui: octobre });
    f.profs = ['A B'];
    setClasses(f, ['DNO-2025-2028']);
    expect(ecsAffectes(e, f)).toBeNull();
    e.data.affectH = dict();
    e.data.affectH['2026-2027'] = Object.assign(dict<Record<string, string[]>>(), { p2: Object.assign(dict<string[]>(), { e1: ['t1'], e3: ['t9'] }) });
    expect([...ecsAffectes(e, f)!.codes]).toEqual(['EC 10.3']);
    f.profs = [];
    expect(ecsAffectes(e, f)).toBeNull();
  });
});
