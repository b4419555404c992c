// The browser rig: Debian's chromium driven by playwright-core, showing the built interface from a
// local static server, with window.orvelHote forwarded to an orvel-commandes process.
import { spawn } from 'node:child_process';
import { mkdtemp, readFile, rm } from 'node:fs/promises';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { extname, join, normalize, resolve } from 'node:path';
import { createInterface } from 'node:readline';
import { chromium } from 'playwright-core';

export const racine = resolve(import.meta.dirname, '../../..');
const interfaceConstruite = join(racine, 'build/interface');
const commandes = join(racine, 'build/orvel-commandes');

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8', '.json': 'application/json', '.svg': 'image/svg+xml',
  '.woff2': 'font/woff2', '.woff': 'font/woff', '.png': 'image/png',
};
const politique = "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:";

/** Serves build/interface on loopback; unknown paths get index.html, as in the host. */
export async function servirInterface() {
  const serveur = createServer(async (req, res) => {
    const chemin = normalize(decodeURIComponent(new URL(req.url, 'http://x').pathname)).replace(/^(\.\.[/\\])+/, '');
    let fichier = join(interfaceConstruite, chemin.endsWith('/') ? chemin + 'index.html' : chemin);
    let corps = await readFile(fichier).catch(() => null);
    if (!corps) {
      fichier = join(interfaceConstruite, 'index.html');
      corps = await readFile(fichier);
    }
    res.writeHead(200, { 'content-type': types[extname(fichier)] ?? 'application/octet-stream', 'content-security-policy': politique });
    res.end(corps);
  });
  await new Promise((ok) => serveur.listen(0, '127.0.0.1', ok));
  return { adresse: `http://127.0.0.1:${serveur.address().port}`, fermer: () => new Promise((ok) => serveur.close(ok)) };
}

/** An orvel-commandes process with its own data folder. */
export async function lancerCommandes({ donnees, variables = {} } = {}) {
  const dossier = donnees ?? (await mkdtemp(join(tmpdir(), 'orvel-nav-')));
  const p = spawn(commandes, [], { env: { ...process.env, XDG_DATA_HOME: dossier, ...variables }, stdio: ['pipe', 'pipe', 'inherit'] });
  const attente = new Map();
  const ecouteurs = new Set();
  let suivant = 1;
  createInterface({ input: p.stdout }).on('line', (ligne) => {
    const m = JSON.parse(ligne);
    if ('evenement' in m) return ecouteurs.forEach((f) => f(m));
    attente.get(m.id)?.(m);
    attente.delete(m.id);
  });
  return {
    donnees: dossier,
    /** Sends one request; resolves with the answer line ({resultat} | {rejet} | {refus}). */
    envoyer(requete) {
      const id = suivant++;
      return new Promise((ok) => {
        attente.set(id, ok);
        p.stdin.write(JSON.stringify({ ...requete, id }) + '\n');
      });
    },
    surEvenement: (f) => (ecouteurs.add(f), () => ecouteurs.delete(f)),
    async fermer() {
      p.stdin.end();
      await new Promise((ok) => (p.exitCode !== null ? ok() : p.on('exit', ok)));
      if (!donnees) await rm(dossier, { recursive: true, force: true });
    },
  };
}

/** Debian's Chromium, headless; `arguments` adds to its switches. */
export async function lancerChromium(arguments_ = []) {
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--headless=new', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--disable-default-apps', '--disable-extensions', ...arguments_],
  });
}

/**
 * A page showing the interface, its window.orvelHote served by `hote` (from lancerCommandes);
 * `preparer(page)` runs before the page loads (routes, listeners).
 */
export async function ouvrirPage(navigateur, adresse, hote, { preparer } = {}) {
  const page = await navigateur.newPage();
  await preparer?.(page);
  if (hote) {
    await page.exposeBinding('__orvelRelais', async (_source, requete) => hote.envoyer(requete));
    await page.addInitScript(() => {
      const relais = (requete) => window.__orvelRelais(requete).then((r) => {
        if ('resultat' in r) return r.resultat;
        if ('rejet' in r) throw r.rejet;
        throw new Error(r.refus);
      });
      const versBase64 = async (octets) => {
        const tampon = new Uint8Array(octets instanceof ArrayBuffer ? octets : octets.buffer.slice(octets.byteOffset, octets.byteOffset + octets.byteLength));
        let binaire = '';
        for (let i = 0; i < tampon.length; i += 0x8000) binaire += String.fromCharCode(...tampon.subarray(i, i + 0x8000));
        return btoa(binaire);
      };
      window.orvelHote = Object.freeze({
        invoquer: (nom, args) => relais({ commande: nom, arguments: args ?? null }),
        invoquerOctets: async (nom, octets, entetes) => relais({ commande: nom, corps: await versBase64(octets), entetes: entetes ?? {} }),
        ecouter: () => () => {},
      });
    });
  }
  await page.goto(adresse + '/index.html');
  return page;
}

/** Creates the vault from the page's own screens (password, recovery code, identity) and waits for the application. */
export async function creerCoffreDansPage(page, motDePasse) {
  await page.fill('form.ecran-creation [name="motDePasse"]', motDePasse);
  await page.fill('form.ecran-creation [name="confirmation"]', motDePasse);
  await page.click('form.ecran-creation button[type="submit"]');
  await page.check('form.ecran-code [name="note"]');
  await page.click('form.ecran-code button[type="submit"]');
  await page.fill('form.ecran-identite [name="prenom"]', 'Léa');
  await page.fill('form.ecran-identite [name="nomFamille"]', 'Martin');
  await page.click('form.ecran-identite button[type="submit"]');
  await page.waitForFunction(() => !document.documentElement.classList.contains('coffre-ferme'));
}
