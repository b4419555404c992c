// What the updater's end-to-end test needs: two test builds of orvel that differ by their version
// only, a signed release served over HTTPS on the loopback address, and a WebDriver session that
// joins the window again once it has restarted on the new program.
import { execFileSync, spawn } from 'node:child_process';
import { createHash } from 'node:crypto';
import { copyFile, mkdir, readdir, readFile, readlink, writeFile } from 'node:fs/promises';
import { join } from 'node:path';
import { Builder, By, until } from 'selenium-webdriver';
import { attendrePort, ecran, portLibre, racine } from '../outils/bureau.mjs';

export const VERSION_SUIVANTE = '9.0.0';

/**
 * The two test programs, whose updater reads its manifest's address, key and authority from the
 * environment: the current version, and the next one served as the update. One build folder without
 * optimisation (quicker to compile), built at each version in turn: only the files that name the
 * version are compiled again.
 */
export async function construireEssais() {
  const dossier = join(racine, 'build/essai-maj');
  const programmes = { courante: join(dossier, 'orvel-courante'), suivante: join(dossier, 'orvel-suivante') };
  for (const [nom, version] of [['suivante', VERSION_SUIVANTE], ['courante', '']]) {
    execFileSync('cmake', ['-S', join(racine, 'host'), '-B', dossier, '-G', 'Ninja', '-DCMAKE_BUILD_TYPE=',
      '-DORVEL_TESTS=OFF', '-DORVEL_MISE_A_JOUR_ESSAI=ON', `-DORVEL_VERSION_ESSAI=${version}`, `-DORVEL_SORTIE_DIR=${dossier}`], { stdio: 'ignore' });
    execFileSync('cmake', ['--build', dossier, '--target', 'orvel'], { stdio: ['ignore', 'ignore', 'inherit'] });
    await copyFile(join(dossier, 'orvel'), programmes[nom]);
  }
  return programmes;
}

export const empreinte = async (fichier) => createHash('sha256').update(await readFile(fichier)).digest('hex');

/** An installation of `programme` under `prefixe` (bin/orvel), as a user's own copy. */
export async function installer(programme, prefixe) {
  await mkdir(join(prefixe, 'bin'), { recursive: true });
  const executable = join(prefixe, 'bin/orvel');
  await copyFile(programme, executable);
  execFileSync('chmod', ['755', executable]);
  return executable;
}

/**
 * A release of `paquet` at version `version`, signed with a fresh minisign key, served over HTTPS on
 * 127.0.0.1 with a self-signed certificate: the environment that points a test build at it.
 */
export async function publier(dossier, paquet, version) {
  const servis = join(dossier, 'servis');
  await mkdir(servis, { recursive: true });
  const certificat = join(dossier, 'serveur.pem'), cleServeur = join(dossier, 'serveur.key');
  execFileSync('openssl', ['req', '-x509', '-newkey', 'ec', '-pkeyopt', 'ec_paramgen_curve:prime256v1', '-nodes', '-days', '2',
    '-subj', '/CN=127.0.0.1', '-addext', 'subjectAltName=IP:127.0.0.1', '-keyout', cleServeur, '-out', certificat], { stdio: 'ignore' });
  const publique = join(dossier, 'cle.pub'), secrete = join(dossier, 'cle.key');
  execFileSync('minisign', ['-G', '-W', '-p', publique, '-s', secrete], { stdio: 'ignore' });
  await copyFile(paquet, join(servis, 'paquet'));
  execFileSync('minisign', ['-S', '-s', secrete, '-m', join(servis, 'paquet'), '-x', join(dossier, 'paquet.minisig'), '-t', `orvel ${version}`], { stdio: 'ignore' });

  const serveur = spawn('python3', [join(racine, 'host/tests/donnees/mise_a_jour/serveur_https.py'), servis, certificat, cleServeur], { stdio: ['pipe', 'pipe', 'inherit'] });
  const port = await new Promise((ok, ko) => {
    serveur.stdout.once('data', (d) => ok(String(d).trim()));
    serveur.once('exit', (c) => ko(new Error(`le serveur HTTPS s'est arrêté (${c})`)));
  });
  const base = `https://127.0.0.1:${port}/`;
  await writeFile(join(servis, 'manifeste.json'), JSON.stringify({
    version, notes: 'Une version de test.\nElle corrige des fautes.', date: '2027-01-10T08:00:00Z',
    plateformes: { 'linux-x86_64': { adresse: base + 'paquet', signature: await readFile(join(dossier, 'paquet.minisig'), 'utf8') } },
  }));
  return {
    variables: {
      ORVEL_ESSAI_MANIFESTE: base + 'manifeste.json',
      ORVEL_ESSAI_CLE: (await readFile(publique, 'utf8')).split('\n')[1],
      ORVEL_ESSAI_AUTORITE: certificat,
    },
    arreter: () => serveur.stdin.end(),
  };
}

/** The process running `executable` (by its command line), and the inspector address it serves. */
export async function processusDe(executable) {
  for (const pid of await readdir('/proc')) {
    if (!/^\d+$/.test(pid)) continue;
    const ligne = await readFile(`/proc/${pid}/cmdline`, 'utf8').catch(() => '');
    if (ligne.split('\0')[0] !== executable) continue;
    const env = (await readFile(`/proc/${pid}/environ`, 'utf8')).split('\0');
    const inspecteur = env.find((v) => v.startsWith('WEBKIT_INSPECTOR_SERVER='))?.slice('WEBKIT_INSPECTOR_SERVER='.length);
    return { pid: Number(pid), inspecteur, programme: () => readlink(`/proc/${pid}/exe`) };
  }
  return null;
}

/** A new WebDriver session on the window already running that serves `inspecteur` (ip:port). */
export async function rejoindreOrvel(inspecteur) {
  const { affichage } = await ecran();
  const port = await portLibre();
  const pilote = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1', `--target=${inspecteur}`], {
    env: { ...process.env, DISPLAY: affichage }, stdio: 'ignore',
  });
  const arreter = () => pilote.exitCode === null && pilote.kill('SIGKILL');
  process.on('exit', arreter);
  try {
    await attendrePort(port, 10_000);
    const driver = await new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities({ browserName: 'orvel' }).build();
    await driver.wait(until.elementLocated(By.css('body')), 15_000);
    return { driver, fermer: async () => { await driver.quit().catch(() => {}); arreter(); } };
  } catch (e) {
    arreter();
    throw e;
  }
}
