// Throughput of the direct-exchange data channel: a 20 MB text in 2,000-unit pieces between two
// orvel windows (the interface's class over the page's bridge and the host's connections), against
// the same transfer between two Chromium pages, in one run inside a network namespace of its own.
import { spawnSync } from 'node:child_process';
import { dansEspace, lancerChromium, ouvrirPage, ouvrirPageBureau, paquetPair, relier, transferer } from '../pair/banc.mjs';

const unites = 20_971_520;

if (!dansEspace) {
  const r = spawnSync(new URL('../pair/espace-reseau.sh', import.meta.url).pathname, [process.execPath, import.meta.filename], {
    stdio: 'inherit', env: { ...process.env, ORVEL_ESPACE_RESEAU: '' },
  });
  process.exit(r.status ?? 1);
}

async function mesurer(ouvrir) {
  const a = await ouvrir(), b = await ouvrir();
  try {
    await relier(a.page, b.page);
    const r = await transferer(a.page, b.page, unites);
    if (!r.intact) throw new Error('texte reçu différent');
    await a.page.evaluate(() => window.pc.close());
    await b.page.evaluate(() => window.pc.close());
    return r.secondes;
  } finally {
    await a.fermer();
    await b.fermer();
  }
}

// Medians of three runs each, taken in turn: one run of a Chromium page pair varies twofold.
const mediane = (valeurs) => valeurs.sort((x, y) => x - y)[Math.floor(valeurs.length / 2)];
const navigateur = await lancerChromium();
try {
  const paquet = await paquetPair();
  const mesures = { orvel: [], chromium: [] };
  for (let i = 0; i < 3; i++) {
    mesures.orvel.push(await mesurer(() => ouvrirPageBureau(paquet)));
    mesures.chromium.push(await mesurer(() => ouvrirPage(navigateur)));
  }
  const hote = mediane(mesures.orvel), chromium = mediane(mesures.chromium);
  const debit = (s) => (unites / s / 1e6).toFixed(2);
  console.log(`orvel ↔ orvel : ${hote.toFixed(2)} s (${debit(hote)} M unités/s)`);
  console.log(`chromium ↔ chromium : ${chromium.toFixed(2)} s (${debit(chromium)} M unités/s)`);
  console.log(`rapport orvel / chromium : ${(chromium / hote).toFixed(2)} (visé : 0,8 au moins)`);
} finally {
  await navigateur.close();
}
