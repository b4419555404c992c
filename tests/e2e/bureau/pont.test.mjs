// Large calls and answers cross the bridge as request and response bodies: they must keep every
// rule of the small calls (refusals, codes, bounds) and only the application's page may send them.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { ouvrirOrvel } from '../outils/bureau.mjs';

// Runs `corps` (an async function body with `appel` and `poster` in scope) in the page.
const dansLaPage = (app, corps) =>
  app.driver.executeAsyncScript(
    `const fini = arguments[arguments.length - 1];
     const appel = (nom, args) => window.orvelHote.invoquer(nom, args)
       .then((r) => ({ resultat: r }), (e) => (e instanceof Error ? { erreur: e.message } : { rejet: e }));
     const poster = (corps, init = {}) => fetch('/__appel', { method: 'POST', body: corps, ...init })
       .then(async (r) => ({ statut: r.status, texte: await r.text() }));
     (async () => { ${corps} })().then(fini, (e) => fini({ echec: String(e) }));`,
  );

test('une carte de plusieurs mégaoctets s’enregistre et se relit par le pont, avec les mêmes refus et codes', async () => {
  const app = await ouvrirOrvel();
  try {
    await app.driver.manage().setTimeouts({ script: 120_000 });
    const r = await dansLaPage(app, `
      const grand = 'é'.repeat(70_000);
      const avant = await appel('lire_coffre');
      await appel('creer_coffre', { motDePasse: 'mot de passe du pont' });
      const entrees = { 'dnmade.grand': grand, 'orvel.identite': '{}' };
      for (let i = 0; i < 400; i++) entrees['dnmade.fiche.' + i] = 'x'.repeat(10_000) + i;
      const enregistre = await appel('enregistrer_coffre', { entrees });
      const lu = (await appel('lire_coffre')).resultat;
      const mauvais = await appel('enregistrer_coffre', { entrees: { ...entrees, 'dnmade.nombre': 5 } });
      const apres = (await appel('lire_coffre')).resultat;
      // In the vault's order the map is sealed from the call's text: the same result, the same refusals.
      const enOrdre = Object.fromEntries(Object.entries({ ...entrees, 'dnmade.fiche.7': 'modifiée' }).sort(([a], [b]) => (a < b ? -1 : 1)));
      const enregistreEnOrdre = await appel('enregistrer_coffre', { entrees: enOrdre });
      const luEnOrdre = (await appel('lire_coffre')).resultat;
      const appelEnOrdre = JSON.stringify({ nom: 'enregistrer_coffre', arguments: { entrees: { ...enOrdre, 'dnmade.fiche.7': 'coupée' } } });
      const coupe = await poster(appelEnOrdre.slice(0, appelEnOrdre.length >> 1));
      const apresCoupe = (await appel('lire_coffre')).resultat;
      let profond = grand;
      for (let i = 0; i < 300; i++) profond = [profond];
      return {
        avant, enregistre, mauvais,
        relu: Object.keys(lu).length === 402 && lu['dnmade.grand'] === grand && lu['dnmade.fiche.399'] === entrees['dnmade.fiche.399'],
        inchange: Object.keys(apres).length === 402 && !('dnmade.nombre' in apres),
        enregistreEnOrdre, coupe,
        reluEnOrdre: JSON.stringify(luEnOrdre) === JSON.stringify(enOrdre),
        inchangeApresCoupe: apresCoupe['dnmade.fiche.7'] === 'modifiée',
        inconnue: await appel('commande_inconnue', { grand }),
        imbrique: await appel('enregistrer_coffre', { profond }),
        illisible: await poster('pas du JSON'),
      };`);
    assert.equal(r.echec, undefined, r.echec);
    // A code stays a bare string, a success a result, a refusal an Error.
    assert.deepEqual(r.avant, { rejet: 'coffre-verrouille' });
    assert.deepEqual(r.enregistre, { resultat: null });
    assert.equal(r.relu, true);
    assert.match(r.mauvais.erreur, /entrees.*objet de textes/);
    assert.equal(r.inchange, true, 'un appel refusé n’écrit rien');
    assert.deepEqual(r.enregistreEnOrdre, { resultat: null });
    assert.equal(r.reluEnOrdre, true);
    assert.deepEqual(r.coupe, { statut: 200, texte: '{"refus":"message du pont illisible"}' });
    assert.equal(r.inchangeApresCoupe, true, 'un appel coupé n’écrit rien');
    assert.match(r.inconnue.erreur, /commande inconnue/);
    assert.match(r.imbrique.erreur, /trop imbriqué/);
    assert.deepEqual(r.illisible, { statut: 200, texte: '{"refus":"message du pont illisible"}' });
  } finally {
    await app.fermer();
  }
});

test('un appel posté sans venir de la page de l’application est refusé et ne fait rien', async () => {
  const app = await ouvrirOrvel();
  try {
    const r = await dansLaPage(app, `
      const appelCreer = JSON.stringify({ nom: 'creer_coffre', arguments: { motDePasse: 'mot de passe du pont' } });
      const init = { headers: { 'content-type': 'application/json' }, referrer: '' };
      const echo = await fetch('/__echo', { method: 'POST', body: 'x', referrer: '' });
      return { sansReferent: await poster(appelCreer, init), echo: echo.status, etat: await appel('etat_coffre') };`);
    assert.equal(r.sansReferent.statut, 403);
    assert.match(JSON.parse(r.sansReferent.texte).refus, /origine/);
    assert.equal(r.echo, 403);
    assert.deepEqual(r.etat, { resultat: 'absent' });
  } finally {
    await app.fermer();
  }
});
