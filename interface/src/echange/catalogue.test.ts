import { describe, expect, it } from 'vitest';
import { entreesDe } from '../stockage/entrees';
import { dresserCatalogue, entreeDuDiplome, installationVide, unReferentielRempli } from './catalogue';
import { ecoleExpeditrice, ecoleNeuve, donneesExpediteur, projeterDepuis } from './fixtures/ecoles';

function avecDonnees(donnees: Record<string, unknown>) {
  return entreesDe([['dnmade.data', JSON.stringify(donnees)]]);
}

describe('catalogue', () => {
  it('lists the working referential then each version, marking the one in force', async () => {
    const d = donneesExpediteur();
    (d.versions as Record<string, unknown[]>).dO!.push({ id: 'v0', date: '2024-09-01', note: '', snap: { ues: [], ecs: [], blocs: [], competences: [] } });
    const entrees = avecDonnees(d);
    const catalogue = await dresserCatalogue(entrees, projeterDepuis(entrees));
    expect(catalogue.map((e) => [e.versionId, e.dateVersion, e.enVigueur])).toEqual([
      ['', '', false],
      ['v1', '2025-09-01', true],
      ['v0', '2024-09-01', false],
    ]);
    expect(catalogue[0]!.empreinte).toBe(catalogue[1]!.empreinte);
    expect(catalogue[2]!.empreinte).not.toBe(catalogue[1]!.empreinte);
    expect(catalogue[0]!.empreinte).toMatch(/^[0-9a-f]{64}$/);
    expect(entreeDuDiplome(catalogue, 'dO')!.versionId).toBe('v1');
  });

  it('sends the working referential when the version in force is unknown', async () => {
    const d = donneesExpediteur();
    d.valide = { dO: 'v-disparue' };
    const entrees = avecDonnees(d);
    const catalogue = await dresserCatalogue(entrees, projeterDepuis(entrees));
    expect(catalogue.some((e) => e.enVigueur)).toBe(false);
    expect(entreeDuDiplome(catalogue, 'dO')!.versionId).toBe('');
  });

  it('skips a referential whose projection fails, and reads a damaged record as empty', async () => {
    const entrees = ecoleExpeditrice();
    const projeter = projeterDepuis(entrees);
    const catalogue = await dresserCatalogue(entrees, (d, v) => {
      if (v === 'v1') throw new Error('instantané endommagé');
      return projeter(d, v);
    });
    expect(catalogue.map((e) => e.versionId)).toEqual(['']);
    expect(await dresserCatalogue(entreesDe([['dnmade.data', '[1]']]), projeter)).toEqual([]);
    expect(await dresserCatalogue(entrees, undefined)).toEqual([]);
  });

  it('tells a fresh installation', async () => {
    const neuve = ecoleNeuve();
    expect(installationVide(neuve, await dresserCatalogue(neuve, projeterDepuis(neuve)))).toBe(true);
    const pleine = ecoleExpeditrice();
    const catalogue = await dresserCatalogue(pleine, projeterDepuis(pleine));
    expect(installationVide(pleine, catalogue)).toBe(false);
    // One saved assessment is enough, even without a referential.
    neuve['dnmade.fiches'] = JSON.stringify([{ id: 'f1' }]);
    expect(installationVide(neuve, [])).toBe(false);
  });

  it('finds a referential with a competency as the catalogue does, from the first, past a damaged one', async () => {
    const pleine = ecoleExpeditrice();
    const projeter = projeterDepuis(pleine);
    const projetes: string[] = [];
    const suivi = (d: string, v: string) => {
      projetes.push(v);
      if (v === '') throw new Error('brouillon endommagé');
      return projeter(d, v);
    };
    expect(unReferentielRempli(pleine, suivi)).toBe(true);
    expect(projetes).toEqual(['', 'v1']);
    const neuve = ecoleNeuve();
    expect(unReferentielRempli(neuve, projeterDepuis(neuve))).toBe(false);
    expect(unReferentielRempli(pleine, undefined)).toBe(false);
  });
});
