// Starts the real orvel under Xvfb, driven through WebKit's WebDriver. One helper, so that a
// screen test needs a few lines: `const app = await ouvrirOrvel(); ... await app.fermer();`
import { execFileSync, spawn } from 'node:child_process';
import { mkdtemp, mkdir, writeFile, readFile, rm } from 'node:fs/promises';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { Builder, By, until } from 'selenium-webdriver';

export const racine = resolve(import.meta.dirname, '../../..');
export const orvel = join(racine, 'build/orvel');
export const artefacts = join(racine, 'tests/e2e/artefacts');
export { By, until };

const attendre = (ms) => new Promise((r) => setTimeout(r, ms));
// A time-out that does not keep the process alive once the race is won.
const delai = (ms) => new Promise((r) => setTimeout(r, ms).unref());

export function portLibre() {
  return new Promise((ok, ko) => {
    const s = createServer();
    s.unref();
    s.on('error', ko);
    s.listen(0, '127.0.0.1', () => {
      const { port } = s.address();
      s.close(() => ok(port));
    });
  });
}

let xvfb;
// One X server per test process, shared by its sessions.
export async function ecran() {
  if (xvfb) return xvfb;
  xvfb = (async () => {
    const p = spawn('Xvfb', ['-displayfd', '1', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp', '-maxclients', '512'], {
      stdio: ['ignore', 'pipe', 'ignore'],
    });
    const numero = await new Promise((ok, ko) => {
      let texte = '';
      p.stdout.on('data', (d) => {
        texte += d;
        if (texte.includes('\n')) ok(texte.trim());
      });
      p.on('exit', (c) => ko(new Error(`Xvfb s'est arrêté (${c})`)));
    });
    p.unref();
    p.stdout.destroy();
    process.on('exit', () => p.kill());
    return { affichage: `:${numero}`, processus: p };
  })();
  return xvfb;
}

export async function attendrePort(port, delaiMs) {
  const fin = Date.now() + delaiMs;
  while (Date.now() < fin) {
    try {
      const r = await fetch(`http://127.0.0.1:${port}/status`);
      if (r.ok) return;
    } catch {}
    await attendre(50);
  }
  throw new Error(`le pilote WebDriver ne répond pas sur le port ${port}`);
}

/**
 * Opens orvel in its own data folder.
 * @param {object} [options]
 * @param {string} [options.donnees] an existing XDG_DATA_HOME to reuse (a restart)
 * @param {string[]} [options.dialogues] the scripted dialog answers (ORVEL_DIALOGUES)
 * @param {Record<string,string>} [options.variables] more environment variables for orvel
 * @param {string} [options.executable] another build of orvel than build/orvel
 */
export async function ouvrirOrvel(options = {}) {
  try {
    return await ouvrirUneFois(options);
  } catch (e) {
    // Under heavy load the X server has been seen to refuse one connection; a second start is
    // what a teacher would do, and any other failure stands.
    if (!String(e.message).includes('aucun affichage graphique')) throw e;
    console.error(`orvel n'a pas joint l'affichage, nouvel essai :\n${e.message}`);
    return ouvrirUneFois(options);
  }
}

async function ouvrirUneFois(options) {
  const { affichage } = await ecran();
  const donnees = options.donnees ?? (await mkdtemp(join(tmpdir(), 'orvel-e2e-')));
  await mkdir(donnees, { recursive: true });
  const variables = {
    XDG_DATA_HOME: donnees,
    ORVEL_DIALOGUES_JOURNAL: join(donnees, 'dialogues.jsonl'),
    ORVEL_OUVREUR_JOURNAL: join(donnees, 'ouvreur.jsonl'),
    ...options.variables,
  };
  if (options.dialogues) {
    variables.ORVEL_DIALOGUES = join(donnees, 'dialogues.txt');
    await writeFile(variables.ORVEL_DIALOGUES, options.dialogues.join('\n') + '\n');
  }
  const port = await portLibre();
  const pilote = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'], {
    env: { ...process.env, DISPLAY: affichage, GDK_BACKEND: 'x11', NO_AT_BRIDGE: '1' },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  pilote.unref();
  let journalPilote = '';
  pilote.stderr.on('data', (d) => (journalPilote += d));
  const arreterPilote = () => pilote.exitCode === null && pilote.kill('SIGKILL');
  process.on('exit', arreterPilote);
  try {
    await attendrePort(port, 10_000);
    const capacites = {
      browserName: 'orvel',
      'webkitgtk:browserOptions': {
        binary: '/usr/bin/env',
        args: [...Object.entries(variables).map(([k, v]) => `${k}=${v}`), options.executable ?? orvel, '--automation'],
      },
    };
    const creation = new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities(capacites).build();
    const driver = await Promise.race([
      creation,
      delai(30_000).then(() => {
        throw new Error(`session WebDriver non créée à temps\n${journalPilote}`);
      }),
    ]);
    // The session starts before the page has loaded.
    await driver.wait(until.elementLocated(By.css('body')), 15_000);
    return {
      driver,
      donnees,
      dossierCoffre: join(donnees, 'fr.orvel.app'),
      affichage,
      /** Commands of the host, through the page's own bridge. */
      invoquer: (nom, args) =>
        driver.executeAsyncScript(
          `const [nom, args, fini] = arguments;
           window.orvelHote.invoquer(nom, args).then((r) => fini({ resultat: r }), (e) => fini({ rejet: e instanceof Error ? { erreur: e.message } : e }));`,
          nom,
          args ?? null,
        ),
      async capture(nom) {
        await mkdir(artefacts, { recursive: true });
        const png = await driver.takeScreenshot();
        const chemin = join(artefacts, `${nom}.png`);
        await writeFile(chemin, Buffer.from(png, 'base64'));
        return chemin;
      },
      lireJournal: async (fichier) =>
        (await readFile(join(donnees, fichier), 'utf8').catch(() => ''))
          .split('\n')
          .filter(Boolean)
          .map((l) => JSON.parse(l)),
      async fermer({ garderDonnees = false } = {}) {
        await Promise.race([driver.quit().catch(() => {}), delai(10_000)]);
        arreterPilote();
        if (!garderDonnees && !options.donnees) await rm(donnees, { recursive: true, force: true });
      },
    };
  } catch (e) {
    arreterPilote();
    throw e;
  }
}

// Sends WM_DELETE_WINDOW to the window titled `titre`, as a window manager does when the user
// closes it (there is none under Xvfb); libX11 through Python's ctypes.
const scriptFermeture = `
import ctypes, sys
x = ctypes.cdll.LoadLibrary('libX11.so.6')
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
class Message(ctypes.Structure):
    _fields_ = [('type', ctypes.c_int), ('serial', ctypes.c_ulong), ('send_event', ctypes.c_int),
                ('display', ctypes.c_void_p), ('window', ctypes.c_ulong), ('message_type', ctypes.c_ulong),
                ('format', ctypes.c_int), ('l', ctypes.c_long * 5)]
class Evenement(ctypes.Union):
    _fields_ = [('xclient', Message), ('pad', ctypes.c_long * 24)]
d = x.XOpenDisplay(sys.argv[1].encode())
fenetre = int(sys.argv[2])
e = Evenement()
e.xclient.type = 33
e.xclient.window = fenetre
e.xclient.message_type = x.XInternAtom(d, b'WM_PROTOCOLS', 0)
e.xclient.format = 32
e.xclient.l[0] = x.XInternAtom(d, b'WM_DELETE_WINDOW', 0)
x.XSendEvent(d, fenetre, 0, 0, ctypes.byref(e))
x.XFlush(d)
`;

function fenetresNommees(affichage, titre) {
  try {
    return execFileSync('xdotool', ['search', '--name', `^${titre}$`], { env: { ...process.env, DISPLAY: affichage }, encoding: 'utf8' })
      .split('\n')
      .filter(Boolean);
  } catch {
    return []; // xdotool exits with 1 when nothing matches
  }
}

/** Asks the window to close as the user would; the page may keep it open. */
export function envoyerDemandeFermeture(app, { titre = 'ORVEL 0.4.1' } = {}) {
  const [fenetre] = fenetresNommees(app.affichage, titre);
  if (!fenetre) throw new Error(`aucune fenêtre « ${titre} »`);
  execFileSync('python3', ['-c', scriptFermeture, app.affichage, fenetre]);
}

/** Waits until no window titled `titre` is left. */
export async function attendreFenetreFermee(app, { titre = 'ORVEL 0.4.1', delaiMs = 15_000 } = {}) {
  const fin = Date.now() + delaiMs;
  while (fenetresNommees(app.affichage, titre).length > 0) {
    if (Date.now() > fin) throw new Error('la fenêtre ne s’est pas fermée');
    await attendre(100);
  }
}

/** Asks the window to close as the user would, and waits until it is gone. */
export async function demanderFermetureFenetre(app, options = {}) {
  envoyerDemandeFermeture(app, options);
  await attendreFenetreFermee(app, options);
}
