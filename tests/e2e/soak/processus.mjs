// The application's processes as the system sees them: orvel (found by its data folder) and every
// process it started (WebKit's web and network processes), their memory, and the kill.
import { readdirSync, readFileSync, realpathSync } from 'node:fs';

function lire(chemin) {
  try {
    return readFileSync(chemin);
  } catch {
    return null; // the process ended meanwhile
  }
}

function tousLesProcessus() {
  const liste = [];
  for (const nom of readdirSync('/proc')) {
    if (!/^\d+$/.test(nom)) continue;
    const stat = lire(`/proc/${nom}/stat`)?.toString();
    if (!stat) continue;
    // The command name may hold spaces and parentheses: the fields start after the last ')'.
    const champs = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    liste.push({ pid: Number(nom), ppid: Number(champs[1]), etat: champs[0] });
  }
  return liste;
}

/** The pid of the orvel whose XDG_DATA_HOME is `donnees`, or null. */
export function pidOrvel(executable, donnees) {
  const cible = realpathSync(executable);
  const marque = `XDG_DATA_HOME=${donnees}`;
  for (const { pid, etat } of tousLesProcessus()) {
    if (etat === 'Z') continue;
    let exe;
    try {
      exe = realpathSync(`/proc/${pid}/exe`);
    } catch {
      continue;
    }
    if (exe !== cible) continue;
    const environ = lire(`/proc/${pid}/environ`)?.toString().split('\0') ?? [];
    if (environ.includes(marque)) return pid;
  }
  return null;
}

/** `pid` and all its descendants still running. */
export function arbre(pid) {
  const processus = tousLesProcessus().filter((p) => p.etat !== 'Z');
  const membres = new Set([pid]);
  for (let ajoute = true; ajoute; ) {
    ajoute = false;
    for (const p of processus)
      if (membres.has(p.ppid) && !membres.has(p.pid)) {
        membres.add(p.pid);
        ajoute = true;
      }
  }
  return [...membres].filter((p) => processus.some((q) => q.pid === p));
}

/** Proportional set size of each process of the tree, in KiB, with its command name. */
export function memoire(pid) {
  const detail = [];
  for (const p of arbre(pid)) {
    const rollup = lire(`/proc/${p}/smaps_rollup`)?.toString();
    const pss = rollup && /^Pss:\s+(\d+) kB/m.exec(rollup);
    if (!pss) continue;
    detail.push({ pid: p, nom: lire(`/proc/${p}/comm`)?.toString().trim() ?? '?', pssKio: Number(pss[1]) });
  }
  return { totalKio: detail.reduce((s, d) => s + d.pssKio, 0), detail };
}

/** The children of this very process named `nom` (the WebDriver servers it started). */
export function enfantsNommes(nom) {
  return tousLesProcessus()
    .filter((p) => p.ppid === process.pid && p.etat !== 'Z' && lire(`/proc/${p.pid}/comm`)?.toString().trim() === nom)
    .map((p) => p.pid);
}

export async function attendreFin(pids, delaiMs = 10_000) {
  const fin = Date.now() + delaiMs;
  const vivants = () => pids.filter((p) => {
    const stat = lire(`/proc/${p}/stat`)?.toString();
    return stat && stat.slice(stat.lastIndexOf(')') + 2)[0] !== 'Z';
  });
  while (vivants().length && Date.now() < fin) await new Promise((r) => setTimeout(r, 20));
  return vivants();
}
