// Start-up time (process start to the page's first command) and memory (PSS of the program and
// every process it started) of orvel against a minimal program showing a static page in the same
// web view, with orvel's own host serving a bare page in between (the host's share of both). Alternates
// the three, several rounds, and prints the medians and ratios. PSS shares a
// library's pages with every process that maps it, other programs' included, so it moves with
// whatever else runs; the anonymous part does not, and is printed beside it.
// Then where the interface's share lies: per process and per kind of mapping. All three run in the
// painting mode orvel chooses on this machine (tiles painted on the processor where there is no
// graphics processor, through GL otherwise), which orvel reports; the same comparison in the other
// mode follows on a line of its own.
// The processor time each process has used when the first command arrives is printed beside: it
// moves far less with the machine's load than the wall time does. The reference also runs under
// the French locale orvel sets for itself, which tells the language's own cost.
import { spawn } from 'node:child_process';
import { mkdtemp, readdir, readFile, rm } from 'node:fs/promises';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { ecran, racine } from '../outils/bureau.mjs';

const tours = Number(process.env.TOURS ?? 7);
const programmes = {
  orvel: process.env.ORVEL_EXECUTABLE ?? join(racine, 'build/host-bench/orvel'),
  'page nue': join(racine, 'build/host-bench/bench/orvel-page-nue'),
  reference: join(racine, 'build/host-bench/bench/reference-vue-web'),
};
// The same locale as orvel's own (see the host's language setting), for the reference only.
const enFrancais = { LC_ALL: 'fr_FR.UTF-8', LANGUAGE: 'fr' };
const attendre = (ms) => new Promise((r) => setTimeout(r, ms));

async function descendants(pid) {
  const enfants = new Map();
  for (const nom of await readdir('/proc')) {
    if (!/^\d+$/.test(nom)) continue;
    const stat = await readFile(`/proc/${nom}/stat`, 'utf8').catch(() => null);
    if (!stat) continue;
    const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
    if (!enfants.has(ppid)) enfants.set(ppid, []);
    enfants.get(ppid).push(Number(nom));
  }
  const tous = [pid];
  for (let i = 0; i < tous.length; i++) tous.push(...(enfants.get(tous[i]) ?? []));
  return tous;
}

// Processor time (ms) of every thread of the process so far.
async function processeurMs(pid) {
  let ns = 0;
  for (const t of await readdir(`/proc/${pid}/task`).catch(() => []))
    ns += Number((await readFile(`/proc/${pid}/task/${t}/schedstat`, 'utf8').catch(() => '0')).split(' ')[0]);
  return ns / 1e6;
}

const champ = (texte, nom) => Number(new RegExp(`^${nom}:\\s+(\\d+) kB`, 'm').exec(texte)?.[1] ?? 0);

// The program itself, then WebKit's helpers by their name.
async function role(pid, racineArbre) {
  if (pid === racineArbre) return 'hôte';
  const nom = await readFile(`/proc/${pid}/comm`, 'utf8').catch(() => '');
  if (nom.startsWith('WebKitWebProces')) return 'web';
  if (nom.startsWith('WebKitNetworkPr')) return 'réseau';
  return 'autres';
}

// The web process's PSS by kind of mapping: its own anonymous memory (heaps, the engine's JS and
// DOM memory, the software GL's buffers and the threads' malloc arenas), the libraries and other
// files it maps, and the shared memory it draws into for the window.
async function sortesWeb(pid) {
  const sortes = { anonyme: 0, fichiers: 0, partagee: 0 };
  const texte = await readFile(`/proc/${pid}/smaps`, 'utf8').catch(() => '');
  let sorte = 'anonyme';
  for (const ligne of texte.split('\n')) {
    const entete = /^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$/.exec(ligne);
    if (entete) {
      const nom = entete[1];
      sorte = !nom || nom.startsWith('[') ? 'anonyme' : /^\/(memfd:|dev\/shm|SYSV)/.test(nom) ? 'partagee' : 'fichiers';
    } else if (ligne.startsWith('Pss:')) sortes[sorte] += Number(ligne.split(/\s+/)[1]);
  }
  return sortes;
}

async function memoireKio(pids) {
  let pss = 0;
  let anonyme = 0;
  const parRole = {};
  let web = { anonyme: 0, fichiers: 0, partagee: 0 };
  for (const pid of pids) {
    const texte = await readFile(`/proc/${pid}/smaps_rollup`, 'utf8').catch(() => '');
    const r = await role(pid, pids[0]);
    const p = champ(texte, 'Pss');
    const a = champ(texte, 'Pss_Anon');
    pss += p;
    anonyme += a;
    parRole[r] ??= { pss: 0, anonyme: 0 };
    parRole[r].pss += p;
    parRole[r].anonyme += a;
    if (r === 'web') web = await sortesWeb(pid);
  }
  return { pss, anonyme, parRole, web };
}

const vivant = (pid) => {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
};

// The whole tree, and until every process is gone: a web process left from one run would share
// its pages with the next and lower that one's PSS.
async function arreterArbre(pids) {
  for (const pid of pids) if (vivant(pid)) process.kill(pid, 'SIGKILL');
  while (pids.some(vivant)) await attendre(20);
}

async function mesurer(programme, affichage, environnement = {}) {
  const donnees = await mkdtemp(join(tmpdir(), 'orvel-bench-'));
  const debut = process.hrtime.bigint();
  const p = spawn(programme, [], {
    env: { ...process.env, ...environnement, DISPLAY: affichage, XDG_DATA_HOME: donnees, ORVEL_TRACE_DEMARRAGE: '1' },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  let texte = '';
  const ms = await new Promise((ok, ko) => {
    p.stderr.on('data', (d) => {
      texte += d;
      if (texte.includes('premiere-commande')) ok(Number(process.hrtime.bigint() - debut) / 1e6);
    });
    p.on('exit', (c) => ko(new Error(`${programme} s'est arrêté (${c}) : ${texte}`)));
  });
  const peinture = /^peinture (\w+)$/m.exec(texte)?.[1];
  const processeur = {};
  for (const pid of await descendants(p.pid)) {
    const r = await role(pid, p.pid);
    processeur[r] = (processeur[r] ?? 0) + (await processeurMs(pid));
  }
  await attendre(1500); // let the page settle before reading memory
  const arbre = await descendants(p.pid);
  const { pss, anonyme, parRole, web } = await memoireKio(arbre);
  const fin = new Promise((ok) => (p.exitCode !== null || p.signalCode ? ok() : p.on('exit', ok)));
  await arreterArbre(arbre);
  await fin;
  await rm(donnees, { recursive: true, force: true });
  return { ms, kio: pss, anonymeKio: anonyme, parRole, web, processeur, peinture };
}

const mediane = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const mio = (kio) => (kio / 1024).toFixed(1);
const ecart = (kio) => `${kio >= 0 ? '+' : '−'}${mio(Math.abs(kio))}`;

function resumer(mesures) {
  const m = (lire) => mediane(mesures.map(lire));
  const roles = [...new Set(mesures.flatMap((x) => Object.keys(x.parRole)))];
  return {
    ms: m((x) => x.ms),
    kio: m((x) => x.kio),
    anonymeKio: m((x) => x.anonymeKio),
    parRole: Object.fromEntries(
      roles.map((r) => [r, { pss: m((x) => x.parRole[r]?.pss ?? 0), anonyme: m((x) => x.parRole[r]?.anonyme ?? 0) }]),
    ),
    web: Object.fromEntries(Object.keys(mesures[0].web).map((k) => [k, m((x) => x.web[k])])),
    processeur: Object.fromEntries(
      [...new Set(mesures.flatMap((x) => Object.keys(x.processeur))), 'total'].map((r) => [
        r,
        m((x) => (r === 'total' ? Object.values(x.processeur).reduce((a, b) => a + b, 0) : (x.processeur[r] ?? 0))),
      ]),
    ),
  };
}

const { affichage } = await ecran();
// orvel says which mode it chose (warming the caches on the way); the others are told the same.
const { peinture } = await mesurer(programmes.orvel, affichage);
if (!peinture) throw new Error("orvel n'a pas dit comment le moteur peint");
const modes = { processeur: { WEBKIT_SKIA_ENABLE_CPU_RENDERING: '1' }, gl: { WEBKIT_SKIA_ENABLE_CPU_RENDERING: '0' } };
const mode = modes[peinture];
const autre = peinture === 'processeur' ? 'gl' : 'processeur';
const resultats = Object.fromEntries([...Object.keys(programmes), 'reference fr'].map((nom) => [nom, []]));
// The other mode's rounds alternate with the first ones, so that both see the same machine.
const toursAutre = Math.max(3, Math.ceil(tours / 2));
const dansAutre = { orvel: [], 'page nue': [], reference: [] };
for (let i = 0; i < tours; i++) {
  for (const nom of Object.keys(programmes)) resultats[nom].push(await mesurer(programmes[nom], affichage, mode));
  resultats['reference fr'].push(await mesurer(programmes.reference, affichage, { ...mode, ...enFrancais }));
  if (i < toursAutre)
    for (const nom of Object.keys(dansAutre)) dansAutre[nom].push(await mesurer(programmes[nom], affichage, modes[autre]));
}
if (resultats.orvel.some((r) => r.peinture !== peinture)) throw new Error('orvel a changé de mode de peinture en cours de mesure');

const resume = Object.fromEntries(Object.entries(resultats).map(([nom, r]) => [nom, resumer(r)]));
const nomsModes = { processeur: 'tuiles peintes sur le processeur', gl: 'tuiles peintes par GL' };
console.log(`mode de peinture d'orvel sur cette machine, et des trois programmes ci-dessous : ${nomsModes[peinture]}`);
for (const [nom, { ms, kio, anonymeKio }] of Object.entries(resume).filter(([nom]) => nom in programmes))
  console.log(`${nom.padEnd(10)} démarrage ${ms.toFixed(0)} ms, mémoire ${mio(kio)} Mio, dont anonyme ${mio(anonymeKio)} Mio (médianes sur ${tours})`);
console.log(`rapport démarrage orvel/référence : ${(resume.orvel.ms / resume.reference.ms).toFixed(2)}`);
console.log(`rapport mémoire orvel/référence   : ${(resume.orvel.kio / resume.reference.kio).toFixed(2)}`);
console.log(`rapport mémoire anonyme           : ${(resume.orvel.anonymeKio / resume.reference.anonymeKio).toFixed(2)}`);
const nue = resume['page nue'];
console.log(`plancher de l'hôte (page nue/référence) : démarrage ${(nue.ms / resume.reference.ms).toFixed(2)}, mémoire ${(nue.kio / resume.reference.kio).toFixed(2)}`);
const fr = resume['reference fr'];
console.log(`plancher du français (référence sous la langue d'orvel/référence) : démarrage ${(fr.ms / resume.reference.ms).toFixed(2)} (${fr.ms.toFixed(0)} ms), mémoire ${(fr.kio / resume.reference.kio).toFixed(2)} ; orvel/référence en français : démarrage ${(resume.orvel.ms / fr.ms).toFixed(2)}, mémoire ${(resume.orvel.kio / fr.kio).toFixed(2)}`);
const ms = (v) => v.toFixed(0);
for (const [nom, r] of Object.entries(resume))
  console.log(`  ${nom.padEnd(12)} processeur à la première commande (ms) : ${Object.entries(r.processeur).filter(([role]) => role !== 'total').map(([role, v]) => `${role} ${ms(v)}`).join(', ')} ; total ${ms(r.processeur.total)} (${(r.processeur.total / resume.reference.processeur.total).toFixed(2)} × référence)`);

// Where the interface's share lies: orvel against its own host serving a bare page.
for (const [nom, r] of Object.entries(resume).filter(([nom]) => nom in programmes))
  console.log(`  ${nom.padEnd(10)} par processus (PSS / anonyme, Mio) : ${Object.entries(r.parRole).map(([role, v]) => `${role} ${mio(v.pss)} / ${mio(v.anonyme)}`).join(', ')} ; processus web : anonyme ${mio(r.web.anonyme)}, fichiers ${mio(r.web.fichiers)}, mémoire partagée ${mio(r.web.partagee)}`);
const partRole = Object.keys(resume.orvel.parRole)
  .map((role) => `${role} ${ecart(resume.orvel.parRole[role].pss - (nue.parRole[role]?.pss ?? 0))} (anonyme ${ecart(resume.orvel.parRole[role].anonyme - (nue.parRole[role]?.anonyme ?? 0))})`)
  .join(', ');
console.log(`  part de l'interface (orvel − page nue, Mio) : ${partRole} ; dans le processus web : anonyme ${ecart(resume.orvel.web.anonyme - nue.web.anonyme)}, fichiers ${ecart(resume.orvel.web.fichiers - nue.web.fichiers)}`);

// The other mode, all three: what orvel's choice gives and costs on this machine.
const [o, n, r] = ['orvel', 'page nue', 'reference'].map((nom) => resumer(dansAutre[nom]));
console.log(`  l'autre mode, ${nomsModes[autre]} (médianes sur ${toursAutre}) : orvel ${ms(o.ms)} ms, ${mio(o.kio)} Mio (anonyme ${mio(o.anonymeKio)}), ` +
  `référence ${ms(r.ms)} ms, ${mio(r.kio)} Mio ; rapports orvel/référence : démarrage ${(o.ms / r.ms).toFixed(2)}, mémoire ${(o.kio / r.kio).toFixed(2)}, ` +
  `anonyme ${(o.anonymeKio / r.anonymeKio).toFixed(2)} ; orvel dans ce mode ÷ dans le sien : démarrage ${(o.ms / resume.orvel.ms).toFixed(2)}, mémoire ${(o.kio / resume.orvel.kio).toFixed(2)}, ` +
  `processeur à la première commande ${(o.processeur.total / resume.orvel.processeur.total).toFixed(2)} (${ms(o.processeur.total)} ms, web ${ms(o.processeur.web ?? 0)}) ; ` +
  `part de l'interface dans le processus web : anonyme ${ecart(o.web.anonyme - n.web.anonyme)}, fichiers ${ecart(o.web.fichiers - n.web.fichiers)}`);
console.log(`(charge de la machine ${loadavg()[0].toFixed(1)})`);
process.exit(0);
