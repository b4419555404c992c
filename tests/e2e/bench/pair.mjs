// Throughput of the direct-exchange data channel: a 20 MB text in 2,000-unit pieces between two
// host connections (the interface's class over orvel-commandes), against the same transfer between
// two Chromium connections, in one run inside a network namespace of its own.
import { spawnSync } from 'node:child_process';
import { dansEspace, lancerChromium, lancerHote, ouvrirPage, paquetPair, relier, transferer } from '../pair/banc.mjs';

const unites = 20_971_520;

if (!dansEspace) {
  const r = spawnSync(new URL('../pair/espace-reseau.sh', import.meta.url).pathname, [process.execPath, import.meta.filename], {
    stdio: 'inherit', env: { ...process.env, ORVEL_ESPACE_RESEAU: '' },
  });
  process.exit(r.status ?? 1);
}

const navigateur = await lancerChromium();
const paquet = await paquetPair();
const hotes = [];
async function mesurer(genre) {
  const cote = async () => {
    if (genre === 'navigateur') return ouvrirPage(navigateur);
    const hote = await lancerHote();
    hotes.push(hote);
    return ouvrirPage(navigateur, { hote, paquet });
  };
  const a = await cote(), b = await cote();
  await relier(a.page, b.page);
  const r = await transferer(a.page, b.page, unites);
  await a.page.evaluate(() => window.pc.close());
  await b.page.evaluate(() => window.pc.close());
  await a.fermer();
  await b.fermer();
  if (!r.intact) throw new Error(`${genre} : texte reçu différent`);
  return r.secondes;
}
try {
  const hote = await mesurer('hote');
  const chromium = await mesurer('navigateur');
  const debit = (s) => (unites / s / 1e6).toFixed(2);
  console.log(`hôte ↔ hôte : ${hote.toFixed(2)} s (${debit(hote)} M unités/s)`);
  console.log(`chromium ↔ chromium : ${chromium.toFixed(2)} s (${debit(chromium)} M unités/s)`);
  console.log(`rapport hôte / chromium : ${(chromium / hote).toFixed(2)} (visé : 0,8 au moins)`);
} finally {
  await navigateur.close();
  await Promise.all(hotes.map((h) => h.fermer()));
}
