import { describe, expect, it } from 'vitest';
import { entreesDe, type Entrees } from '../stockage/entrees';
import { dresserCatalogue } from './catalogue';
import { comparerEvaluations, comparerReferentiels } from './comparaison';
import { ecoleExpeditrice, ecoleNeuve, projeterDepuis } from './fixtures/ecoles';
import { construirePaquet } from './paquet';
import { appliquerChoix } from './reception';

describe('applying the choices', () => {
  it('reads the store when applying and hands the whole map over', async () => {
    const expeditrice = ecoleExpeditrice();
    const paquet = construirePaquet({
      entrees: expeditrice, catalogue: await dresserCatalogue(expeditrice, projeterDepuis(expeditrice)),
      evaluations: new Set(['f1']), diplomes: [], instant: new Date(), expediteur: 'Léa Martin', eleves: false,
    });
    let magasin = ecoleNeuve();
    const catalogue = await dresserCatalogue(magasin, projeterDepuis(magasin));
    const evaluations = comparerEvaluations(magasin, paquet, catalogue);
    const referentiels = comparerReferentiels(paquet, catalogue);
    // Saved by the screens while the dialog was open.
    magasin = entreesDe([...Object.entries(magasin), ['dnmade.prefs', '{"critLabel":"Critère"}']]);

    const remises: Entrees[] = [];
    const acces = { lireEntrees: () => magasin, remplacerEntrees: async (e: Entrees) => (remises.push(e), { ok: true as const }) };
    const choix = { evaluations: new Set(['f1']), referentiels: new Set<string>() };
    expect(await appliquerChoix(acces, evaluations, referentiels, choix, { instant: new Date(), expediteur: '' })).toEqual({ ok: true });
    expect(remises).toHaveLength(1);
    expect(remises[0]!['dnmade.prefs']).toBe('{"critLabel":"Critère"}');
    expect(JSON.parse(remises[0]!['dnmade.fiches']!)[0].id).toBe('f1');

    // A failed save comes back as it is, for the dialog to show.
    const echec = { ok: false as const, erreur: 'disque-inaccessible' };
    expect(await appliquerChoix({ ...acces, remplacerEntrees: async () => echec }, evaluations, referentiels, choix, { instant: new Date(), expediteur: '' })).toBe(echec);
  });
});
