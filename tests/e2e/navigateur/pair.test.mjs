// The host's peer connection against the browser's own: the same data-channel tests on both, and
// each connecting to the other, inside a network namespace of the test's own.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { dansEspace, lancerChromium, lancerHote, ouvrirPage, ouvrirPageBureau, paquetPair, relancerDansEspace, relier, transferer } from '../pair/banc.mjs';

if (!dansEspace) {
  test('échange direct, dans un espace réseau à part', () => {
    const r = relancerDansEspace(import.meta.filename);
    assert.equal(r.status, 0, `${r.stdout}\n${r.stderr}`);
    assert.match(r.stdout, /^# pass [1-9]/m, 'aucun test n’a tourné dans l’espace réseau');
  });
} else {
  let navigateur, paquet;
  const hotes = [], bureaux = [];
  before(async () => {
    navigateur = await lancerChromium();
    paquet = await paquetPair();
  });
  after(async () => {
    await navigateur?.close();
    await Promise.all([...hotes, ...bureaux].map((h) => h.fermer()));
  });

  // A page whose connection is the browser's ('navigateur'), the host's behind a Chromium page
  // ('hote'), or the host's in a real orvel window, through its own bridge ('bureau').
  async function cote(genre) {
    if (genre === 'navigateur') return ouvrirPage(navigateur);
    if (genre === 'bureau') {
      const bureau = await ouvrirPageBureau(paquet);
      bureaux.push(bureau);
      return bureau;
    }
    const hote = await lancerHote();
    hotes.push(hote);
    return ouvrirPage(navigateur, { hote, paquet });
  }

  const paires = [
    ['navigateur', 'navigateur'],
    ['hote', 'hote'],
    ['hote', 'navigateur'],
    ['navigateur', 'hote'],
    ['bureau', 'navigateur'],
    ['navigateur', 'bureau'],
  ];

  for (const [offrant, repondant] of paires) {
    describe(`${offrant} offre, ${repondant} répond`, () => {
      test('le canal s’ouvre, porte les messages dans l’ordre, et sa fermeture se voit en face', async () => {
        const a = await cote(offrant), b = await cote(repondant);
        await relier(a.page, b.page);
        const [etiquette, ordonne] = await b.page.evaluate(() => [window.canal.label, window.canal.ordered]);
        assert.deepEqual([etiquette, ordonne], ['orvel-echange', true]);

        const messages = Array.from({ length: 100 }, (_, i) => `${i} élève 😀 ${'x'.repeat(i * 20)}`);
        await a.page.evaluate((m) => m.forEach((t) => window.canal.send(t)), messages);
        await b.page.evaluate(() => window.canal.send('retour'));
        await b.page.waitForFunction((n) => window.recus.length === n, messages.length);
        await a.page.waitForFunction(() => window.recus.length === 1);
        assert.deepEqual(await b.page.evaluate(() => window.recus), messages);
        assert.deepEqual(await a.page.evaluate(() => window.recus), ['retour']);
        assert.equal(await a.page.evaluate(() => window.canal.bufferedAmount), 0);

        await b.page.evaluate(() => window.canal.close());
        assert.equal(await a.page.evaluate(() => Promise.race([window.ferme, new Promise((ok) => setTimeout(() => ok(false), 10_000))])), true);
        assert.equal(await a.page.evaluate(() => window.canal.readyState), 'closed');
        await a.page.evaluate(() => window.pc.close());
        await b.page.evaluate(() => window.pc.close());
        await a.fermer();
        await b.fermer();
      });

      test('fermer la connexion d’un côté ferme le canal de l’autre', async () => {
        const a = await cote(offrant), b = await cote(repondant);
        await relier(a.page, b.page);
        await a.page.evaluate(() => window.pc.close());
        assert.equal(await a.page.evaluate(() => [window.pc.connectionState, window.canal.readyState].join()), 'closed,closed');
        const ferme = await b.page.evaluate(() => Promise.race([window.ferme, new Promise((ok) => setTimeout(() => ok(false), 20_000))]));
        assert.equal(ferme, true, `en face : ${await b.page.evaluate(() => [window.pc.connectionState, window.canal.readyState].join())}`);
        await b.page.evaluate(() => window.pc.close());
        await a.fermer();
        await b.fermer();
      });
    });
  }

  test('deux hôtes échangent un texte de 5 Mo en morceaux de 2 000 unités, avec pause et reprise, intact', async () => {
    const a = await cote('hote'), b = await cote('hote');
    await relier(a.page, b.page);
    const r = await transferer(a.page, b.page, 5 * 1024 * 1024);
    assert.ok(r.intact, 'texte reçu différent');
    assert.ok(r.pauses > 0, 'l’envoi ne s’est jamais mis en pause');
    await a.page.evaluate(() => window.pc.close());
    await b.page.evaluate(() => window.pc.close());
    await a.fermer();
    await b.fermer();
  });

  for (const genre of ['navigateur', 'hote']) {
    test(`${genre} : une description qui n’est pas du SDP est refusée, la connexion reste utilisable`, async () => {
      const a = await cote(genre);
      const r = await a.page.evaluate(async () => {
        window.pc = window.creerPc({ iceServers: [], iceTransportPolicy: 'all' });
        window.pc.createDataChannel('orvel-echange');
        const erreurs = [];
        for (const sdp of ['bonjour', 'v=0', '']) {
          try {
            await window.pc.setRemoteDescription({ type: 'offer', sdp });
            erreurs.push('acceptée');
          } catch (e) {
            erreurs.push(e instanceof DOMException ? e.name : String(e));
          }
        }
        const offre = await window.pc.createOffer();
        return { erreurs, offre: offre.sdp.startsWith('v=0') };
      });
      assert.ok(r.erreurs.every((e) => e !== 'acceptée'), r.erreurs.join());
      assert.ok(r.offre);
      await a.page.evaluate(() => window.pc.close());
      await a.fermer();
    });
  }
}
