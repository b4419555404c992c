// Start-up time (process start to the page's first command) and memory (PSS of the program and
// every process it started) of orvel against a minimal program showing a static page in the same
// web view, with orvel's own host serving a bare page in between (the host's share of both). Alternates
// the three, several rounds, and prints the medians and ratios. PSS shares a
// library's pages with every process that maps it, other programs' included, so it moves with
// whatever else runs; the anonymous part does not, and is printed beside it.
import { spawn } from 'node:child_process';
import { mkdtemp, readdir, readFile, rm } from 'node:fs/promises';
import { loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { ecran, racine } from '../outils/bureau.mjs';

const tours = Number(process.env.TOURS ?? 7);
const programmes = {
  orvel: join(racine, 'build/host-bench/orvel'),
  'page nue': join(racine, 'build/host-bench/bench/orvel-page-nue'),
  reference: join(racine, 'build/host-bench/bench/reference-vue-web'),
};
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

async function memoireKio(pids) {
  let pss = 0;
  let anonyme = 0;
  for (const pid of pids) {
    const texte = await readFile(`/proc/${pid}/smaps_rollup`, 'utf8').catch(() => '');
    pss += Number(/^Pss:\s+(\d+) kB/m.exec(texte)?.[1] ?? 0);
    anonyme += Number(/^Pss_Anon:\s+(\d+) kB/m.exec(texte)?.[1] ?? 0);
  }
  return { pss, anonyme };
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

async function mesurer(programme, affichage) {
  const donnees = await mkdtemp(join(tmpdir(), 'orvel-bench-'));
  const debut = process.hrtime.bigint();
  const p = spawn(programme, [], {
    env: { ...process.env, DISPLAY: affichage, XDG_DATA_HOME: donnees, ORVEL_TRACE_DEMARRAGE: '1' },
    stdio: ['ignore', 'ignore', 'pipe'],
  });
  const ms = await new Promise((ok, ko) => {
    let texte = '';
    p.stderr.on('data', (d) => {
      texte += d;
      if (texte.includes('premiere-commande')) ok(Number(process.hrtime.bigint() - debut) / 1e6);
    });
    p.on('exit', (c) => ko(new Error(`${programme} s'est arrêté (${c}) : ${texte}`)));
  });
  await attendre(1500); // let the page settle before reading memory
  const arbre = await descendants(p.pid);
  const { pss, anonyme } = await memoireKio(arbre);
  const fin = new Promise((ok) => (p.exitCode !== null || p.signalCode ? ok() : p.on('exit', ok)));
  await arreterArbre(arbre);
  await fin;
  await rm(donnees, { recursive: true, force: true });
  return { ms, kio: pss, anonymeKio: anonyme };
}

const mediane = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

const { affichage } = await ecran();
const resultats = Object.fromEntries(Object.keys(programmes).map((nom) => [nom, []]));
await mesurer(programmes.reference, affichage); // warm the caches once
for (let i = 0; i < tours; i++)
  for (const nom of Object.keys(programmes)) resultats[nom].push(await mesurer(programmes[nom], affichage));

const resume = Object.fromEntries(
  Object.entries(resultats).map(([nom, r]) => [
    nom,
    { ms: mediane(r.map((x) => x.ms)), kio: mediane(r.map((x) => x.kio)), anonymeKio: mediane(r.map((x) => x.anonymeKio)) },
  ]),
);
const mio = (kio) => (kio / 1024).toFixed(1);
for (const [nom, { ms, kio, anonymeKio }] of Object.entries(resume))
  console.log(`${nom.padEnd(10)} démarrage ${ms.toFixed(0)} ms, mémoire ${mio(kio)} Mio, dont anonyme ${mio(anonymeKio)} Mio (médianes sur ${tours})`);
console.log(`rapport démarrage orvel/référence : ${(resume.orvel.ms / resume.reference.ms).toFixed(2)}`);
console.log(`rapport mémoire orvel/référence   : ${(resume.orvel.kio / resume.reference.kio).toFixed(2)}`);
console.log(`rapport mémoire anonyme           : ${(resume.orvel.anonymeKio / resume.reference.anonymeKio).toFixed(2)}`);
const nue = resume['page nue'];
console.log(`plancher de l'hôte (page nue/référence) : démarrage ${(nue.ms / resume.reference.ms).toFixed(2)}, mémoire ${(nue.kio / resume.reference.kio).toFixed(2)}`);
console.log(`(charge de la machine ${loadavg()[0].toFixed(1)})`);
process.exit(0);
