// Throughput of the direct-exchange data channel: a 20 MB text in 2,000-unit pieces between two
// orvel windows (the interface's class over the page's bridge and the host's connections), against
// the same transfer between two Chromium pages, inside a network namespace of its own.
// One run of either pair varies about twofold with the machine's load, so the pairs run in turn,
// several times, the first of each round alternating; each round gives one ratio, and the median
// of those ratios, with their spread, is the figure.
import { spawnSync } from 'node:child_process';
import { dansEspace, lancerChromium, ouvrirPage, ouvrirPageBureau, paquetPair, relier, transferer } from '../pair/banc.mjs';

const unites = 20_971_520;
const tours = Math.max(1, Number(process.env.ORVEL_BENCH_TOURS) || 5);

if (!dansEspace) {
  const r = spawnSync(new URL('../pair/espace-reseau.sh', import.meta.url).pathname, [process.execPath, import.meta.filename], {
    stdio: 'inherit', env: { ...process.env, ORVEL_ESPACE_RESEAU: '' },
  });
  process.exit(r.status ?? 1);
}

// A fresh connection between the same two pages each time: windows open once, as a teacher's do.
async function mesurer([a, b]) {
  await relier(a.page, b.page);
  const r = await transferer(a.page, b.page, unites);
  if (!r.intact) throw new Error('texte reçu différent');
  await a.page.evaluate(() => window.pc.close());
  await b.page.evaluate(() => window.pc.close());
  return r;
}

const trier = (valeurs) => [...valeurs].sort((x, y) => x - y);
function mediane(valeurs) {
  const v = trier(valeurs), m = v.length >> 1;
  return v.length % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}
const f2 = (x) => x.toFixed(2).replace('.', ',');
const debit = (s) => f2(unites / s / 1e6);

const navigateur = await lancerChromium();
const ouvertes = [];
const ouvrir = async (f) => {
  const p = await f();
  ouvertes.push(p);
  return p;
};
try {
  const paquet = await paquetPair();
  const pairs = {
    orvel: [await ouvrir(() => ouvrirPageBureau(paquet)), await ouvrir(() => ouvrirPageBureau(paquet))],
    chromium: [await ouvrir(() => ouvrirPage(navigateur)), await ouvrir(() => ouvrirPage(navigateur))],
  };
  const mesures = { orvel: [], chromium: [] }, rapports = [];
  for (let i = 0; i < tours; i++) {
    const ordre = i % 2 ? ['chromium', 'orvel'] : ['orvel', 'chromium'];
    const tour = {};
    for (const nom of ordre) tour[nom] = await mesurer(pairs[nom]);
    for (const nom of ordre) mesures[nom].push(tour[nom].secondes);
    // Throughput ratio: above 1, the native channel is the faster.
    rapports.push(tour.chromium.secondes / tour.orvel.secondes);
    // Where the time went: the sender paused for room, and the receiver caught up after the last send.
    const detail = (r) => `${f2(r.secondes)} s (pauses ${r.pauses}, ${f2(r.attente)} s ; fin reçue ${f2(r.secondes - r.envoi)} s après le dernier envoi)`;
    console.log(`tour ${i + 1} : orvel ${detail(tour.orvel)}, chromium ${detail(tour.chromium)}, rapport ${f2(rapports.at(-1))}`);
  }
  const r = trier(rapports);
  for (const nom of ['orvel', 'chromium'])
    console.log(`${nom} ↔ ${nom} : médiane ${f2(mediane(mesures[nom]))} s (${debit(mediane(mesures[nom]))} M unités/s)`);
  console.log(`rapport orvel / chromium : médiane ${f2(mediane(rapports))}, de ${f2(r[0])} à ${f2(r.at(-1))} sur ${tours} tours (visé : 1 au moins)`);
} finally {
  for (const p of ouvertes) await p.fermer().catch(() => {});
  await navigateur.close();
}
