import { describe, expect, it } from 'vitest';
import { entreesDe, type Entrees } from '../stockage/entrees';
import { creerGestionnaire } from '../stockage/gestionnaire';
import { Magasin } from '../stockage/magasin';
import { PlanificateurEnregistrement } from '../stockage/planificateur';
import { creerAcces } from './acces';

const t0 = '2025-03-14T09:26:53.589Z';

function monter(echouer: (e: Entrees) => boolean) {
  const coffre: Entrees[] = [];
  let recharge = 0;
  const identite = { courante: { id: 'i1', nom: 'Léa Martin', prenom: 'Léa', nomFamille: 'Martin' } };
  const sansMinuterie = { armer: () => 0, desarmer: () => undefined }; // saves happen on flush only
  const planificateur = new PlanificateurEnregistrement(
    async (e) => {
      if (echouer(e)) throw 'disque-inaccessible';
      coffre.push(e);
    },
    400,
    sansMinuterie,
    () => undefined,
  );
  const initiales = entreesDe([['dnmade.fiches', '[{"id":"a","titre":"T"}]'], ['dnmade.prefs', '{}']]);
  const magasin = new Magasin(
    initiales,
    creerGestionnaire({ fichesInitiales: initiales['dnmade.fiches']!, nomCourant: () => identite.courante.nom, maintenant: () => new Date(t0), planifier: (s) => planificateur.planifier(s) }),
  );
  const acces = creerAcces({ magasin, planificateur, identite, maintenant: () => new Date(t0), recharger: () => recharge++ });
  return { acces, magasin, coffre, recharges: () => recharge };
}

describe('whole-map replacement', () => {
  const nouvelle = entreesDe([['dnmade.fiches', '[{"id":"a","titre":"T2"},{"id":"b"}]'], ['orvel.modifications', '{"b":{"le":"x","par":"Paul"}}']]);

  it('saves the pending change, then the new map, and only then reloads', async () => {
    const { acces, coffre, recharges } = monter(() => false);
    acces.ecrireEntree('dnmade.prefs', '{"a":1}');
    expect(await acces.remplacerEntrees(nouvelle)).toEqual({ ok: true });
    expect(coffre.map((e) => e['dnmade.prefs'])).toEqual(['{"a":1}', undefined]);
    expect(coffre[1]).toEqual(nouvelle);
    expect(recharges()).toBe(1);
    acces.ecrireEntree('dnmade.prefs', 'après'); // the page is going: nothing more is saved
    expect(await acces.enregistrerMaintenant()).toEqual({ ok: true });
    expect(coffre.length).toBe(2);
  });

  it.each([
    ['the pending save fails', (e: Entrees) => e['dnmade.prefs'] === 'en attente'],
    ['the new map cannot be saved', (e: Entrees) => e['dnmade.fiches']!.includes('T2')],
  ])('changes nothing and does not reload when %s', async (_nom, echouer) => {
    const { acces, magasin, coffre, recharges } = monter(echouer);
    acces.ecrireEntree('dnmade.prefs', 'en attente');
    const avant = magasin.entrees();
    expect(await acces.remplacerEntrees(nouvelle)).toEqual({ ok: false, erreur: 'disque-inaccessible' });
    expect(recharges()).toBe(0);
    expect(magasin.entrees()).toEqual(avant);
    expect(coffre.every((e) => !e['dnmade.fiches']!.includes('T2'))).toBe(true);
  });

  it('renames at once, keeping the id, and refuses empty names', () => {
    const { acces, magasin } = monter(() => false);
    expect(acces.renommer(' ', 'X')).toBe(false);
    expect(acces.renommer('Anne', 'Durand')).toBe(true);
    expect(acces.identite).toEqual({ id: 'i1', nom: 'Anne Durand', prenom: 'Anne', nomFamille: 'Durand' });
    expect(JSON.parse(magasin.getItem('orvel.identite')!)).toEqual(acces.identite);
  });
});
