// The rig of the direct-exchange tests: Chromium pages whose peer connection is either the
// browser's own or the host's (the interface's class over an orvel-commandes process).
import { spawnSync } from 'node:child_process';
import { join, resolve } from 'node:path';
import { ouvrirOrvel } from '../outils/bureau.mjs';
import { lancerChromium as lancerNavigateur, lancerCommandes } from '../outils/navigateur.mjs';

export const racine = resolve(import.meta.dirname, '../../..');
const scriptEspace = join(racine, 'tests/e2e/pair/espace-reseau.sh');

/** True inside the network namespace that espace-reseau.sh makes. */
export const dansEspace = process.env.ORVEL_ESPACE_RESEAU === '1';

/**
 * Runs `fichier` again with node --test inside a fresh network namespace; its output and status.
 * The runner's own context is left out: a test run that inherits it runs nothing and succeeds.
 */
export function relancerDansEspace(fichier) {
  const { NODE_TEST_CONTEXT: _contexte, ...env } = process.env;
  return spawnSync(scriptEspace, [process.execPath, '--test', fichier], {
    encoding: 'utf8', env: { ...env, ORVEL_ESPACE_RESEAU: '' }, timeout: 15 * 60_000,
  });
}

/** An orvel-commandes process: requests as promises, events to listeners. */
export async function lancerHote() {
  const commandes = await lancerCommandes();
  return {
    envoyer: (commande, args) => commandes.envoyer({ commande, arguments: args ?? null }),
    surEvenement: commandes.surEvenement,
    fermer: commandes.fermer,
  };
}

/** The interface's peer-connection class, bundled for a page: window.__pair. */
export async function paquetPair() {
  const esbuild = await import(join(racine, 'interface/node_modules/esbuild/lib/main.js'));
  const r = await esbuild.build({
    entryPoints: [join(racine, 'interface/src/echange/pair/connexion-hote.ts')],
    bundle: true, format: 'iife', globalName: '__pair', write: false, target: 'es2022',
  });
  return r.outputFiles[0].text;
}

export function lancerChromium() {
  // Host candidates as addresses, not mDNS names, which nothing here resolves.
  return lancerNavigateur(['--disable-features=WebRtcHideLocalIpsWithMdns']);
}

/**
 * A page with window.creerPc(config): the browser's RTCPeerConnection, or, when `hote` is given,
 * the host's class with window.orvelHote relayed to that orvel-commandes (events in order).
 */
export async function ouvrirPage(navigateur, { hote, paquet } = {}) {
  const page = await navigateur.newPage();
  await page.setContent('<!doctype html><title>pair</title>');
  await page.evaluate(aides);
  if (!hote) {
    await page.evaluate(() => (window.creerPc = (c) => new RTCPeerConnection(c)));
    return { page, fermer: () => page.close() };
  }
  await page.exposeBinding('__relais', (_s, nom, args) => hote.envoyer(nom, args));
  await page.addScriptTag({ content: paquet });
  await page.evaluate(() => {
    const ecouteurs = new Map();
    window.__orvelEvenement = (nom, donnees) => ecouteurs.get(nom)?.forEach((f) => f(donnees));
    window.orvelHote = {
      invoquer: (nom, args) => window.__relais(nom, args).then((r) => {
        if ('resultat' in r) return r.resultat;
        if ('rejet' in r) throw r.rejet;
        throw new Error(r.refus);
      }),
      invoquerOctets: () => Promise.reject(new Error('non pris en charge')),
      ecouter: (nom, f) => {
        const s = ecouteurs.get(nom) ?? new Set();
        ecouteurs.set(nom, s.add(f));
        return () => s.delete(f);
      },
    };
    window.creerPc = (c) => new window.__pair.ConnexionHote(c, window.orvelHote);
  });
  let chaine = Promise.resolve();
  const arret = hote.surEvenement(({ evenement, ...donnees }) => {
    chaine = chaine.then(() => page.evaluate(([n, d]) => window.__orvelEvenement(n, d), [evenement, donnees])).catch(() => {});
  });
  return { page, fermer: async () => (arret(), await page.close()) };
}

/**
 * A window of the real orvel, whose creerPc is the host's class over the page's own bridge: the
 * product's path end to end. Answers the same evaluate and waitForFunction calls as a Playwright page.
 */
export async function ouvrirPageBureau(paquet) {
  const app = await ouvrirOrvel();
  try {
    await app.driver.manage().setTimeouts({ script: 10 * 60_000 });
    const page = pageWebDriver(app.driver);
    await app.driver.executeScript(`${paquet}\nwindow.__pair = __pair;`);
    await page.evaluate(aides);
    await page.evaluate(() => (window.creerPc = (c) => new window.__pair.ConnexionHote(c, window.orvelHote)));
    return { page, fermer: () => app.fermer() };
  } catch (e) {
    await app.fermer();
    throw e;
  }
}

function pageWebDriver(driver) {
  const evaluate = async (fonction, argument) => {
    const r = await driver.executeAsyncScript(
      `const fini = arguments[arguments.length - 1];
       Promise.resolve().then(() => (${fonction})(arguments[0]))
         .then((v) => fini({ v }), (e) => fini({ e: String(e?.stack ?? e) }));`,
      argument ?? null,
    );
    if ('e' in r) throw new Error(r.e);
    return r.v;
  };
  return {
    evaluate,
    async waitForFunction(fonction, argument) {
      for (const fin = Date.now() + 30_000; Date.now() < fin; await new Promise((ok) => setTimeout(ok, 50)))
        if (await evaluate(fonction, argument)) return;
      throw new Error('condition jamais remplie');
    },
  };
}

// In each page: waits on the connection and the channel, and a record of what the channel received.
function aides() {
  window.rassemble = () => new Promise((ok) => {
    if (window.pc.iceGatheringState === 'complete') return ok();
    window.pc.addEventListener('icegatheringstatechange', () => window.pc.iceGatheringState === 'complete' && ok());
  });
  window.suivre = (canal) => {
    window.canal = canal;
    window.recus = [];
    window.ferme = new Promise((ok) => canal.addEventListener('close', () => ok(true)));
    canal.addEventListener('message', (e) => window.recus.push(e.data));
  };
  window.ouvert = () => new Promise((ok, ko) => {
    setTimeout(() => ko(new Error('canal jamais ouvert')), 30_000);
    const c = window.canal;
    c.readyState === 'open' ? ok() : c.addEventListener('open', () => ok());
  });
  window.description = () => ({ type: window.pc.localDescription.type, sdp: window.pc.localDescription.sdp });

  // A text with accents and characters beyond the BMP, the same in every page.
  window.texteEssai = (unites) => {
    const parties = [];
    for (let n = 0, i = 0; n < unites; i++) {
      const p = `élève ${i} 😀 — `;
      parties.push(p);
      n += p.length;
    }
    return parties.join('').slice(0, unites);
  };
  // The direct exchange's transfer: 2,000-unit pieces (one shorter rather than split a pair),
  // sending paused above 1,048,576 buffered bytes until the buffer falls to 65,536.
  window.envoyerTexte = async (texte) => {
    const c = window.canal;
    c.bufferedAmountLowThreshold = 65_536;
    const messages = [];
    for (let i = 0, n = 0; i < texte.length; n++) {
      let fin = Math.min(i + 2_000, texte.length);
      if (fin < texte.length && /[\uD800-\uDBFF]/.test(texte[fin - 1])) fin--;
      messages.push(JSON.stringify({ t: 'morceau', n, d: texte.slice(i, fin) }));
      i = fin;
    }
    messages.unshift(JSON.stringify({ t: 'debut', taille: texte.length, morceaux: messages.length }));
    messages.push(JSON.stringify({ t: 'fin' }));
    let pauses = 0, attente = 0;
    for (const m of messages) {
      if (c.bufferedAmount > 1_048_576) {
        pauses++;
        const debut = performance.now();
        await new Promise((ok, ko) => {
          const delai = setTimeout(() => ko(new Error('le tampon ne se vide pas')), 60_000);
          c.addEventListener('bufferedamountlow', () => (clearTimeout(delai), ok()), { once: true });
        });
        attente += performance.now() - debut;
      }
      if (c.readyState !== 'open') throw new Error('canal fermé pendant l’envoi');
      c.send(m);
    }
    return { pauses, attente: attente / 1000 };
  };
  // Resolves with the text once the end arrives, the pieces checked in order.
  window.recevoirTexte = () => new Promise((ok, ko) => {
    const morceaux = [];
    let debut = null;
    window.canal.addEventListener('message', (e) => {
      const m = JSON.parse(e.data);
      if (m.t === 'debut') debut = m;
      else if (m.t === 'morceau') {
        if (m.n !== morceaux.length) ko(new Error(`morceau ${m.n} au lieu de ${morceaux.length}`));
        morceaux.push(m.d);
      } else if (m.t === 'fin') {
        const texte = morceaux.join('');
        if (!debut || debut.morceaux !== morceaux.length || debut.taille !== texte.length) ko(new Error('texte incomplet'));
        ok(texte);
      }
    });
  });
}

/**
 * Sends a generated text of `unites` code units from a to b: the whole time, the time until the
 * sender had handed everything to its channel, and the pauses it took (how many, how long).
 */
export async function transferer(a, b, unites) {
  const recu = b.evaluate(async (u) => (window.attendu = window.recevoirTexte().then((t) => t === window.texteEssai(u) ? t.length : -1), true), unites);
  await recu;
  const debut = performance.now();
  const { pauses, attente } = await a.evaluate((u) => window.envoyerTexte(window.texteEssai(u)), unites);
  const envoi = (performance.now() - debut) / 1000;
  const longueur = await b.evaluate(() => window.attendu);
  return { secondes: (performance.now() - debut) / 1000, envoi, pauses, attente, intact: longueur === unites };
}

/** Offer from `a`, answer from `b`, each after gathering completes, as the direct exchange does. */
export async function relier(a, b) {
  const offre = await a.evaluate(async () => {
    window.pc = window.creerPc({ iceServers: [], iceTransportPolicy: 'all' });
    window.suivre(window.pc.createDataChannel('orvel-echange', { ordered: true }));
    await window.pc.setLocalDescription(await window.pc.createOffer());
    await window.rassemble();
    return window.description();
  });
  const reponse = await b.evaluate(async (offre) => {
    window.pc = window.creerPc({ iceServers: [], iceTransportPolicy: 'all' });
    window.canalRecu = new Promise((ok) => (window.pc.ondatachannel = (e) => ok(window.suivre(e.channel))));
    await window.pc.setRemoteDescription(offre);
    await window.pc.setLocalDescription(await window.pc.createAnswer());
    await window.rassemble();
    return window.description();
  }, offre);
  await a.evaluate((r) => window.pc.setRemoteDescription(r), reponse);
  await Promise.all([a.evaluate(() => window.ouvert()), b.evaluate(async () => (await window.canalRecu, window.ouvert()))]);
}
