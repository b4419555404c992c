// End-to-end cost of saving a 10 MB entry map from the page through the desktop bridge to the
// vault file (enregistrer_coffre), and of reading it back (lire_coffre), in the real orvel, with
// the parts apart: the page's JSON text of the call, the bridge's crossing with the host's parse
// of the call (a call of the same size that the host refuses once read), and on the way back the
// page's parse of the answer. ORVEL_BENCH_AUTRE=<path of another orvel> measures that build too,
// in alternate rounds, for a before/after comparison under the same load.
import { loadavg } from 'node:os';
import { ouvrirOrvel } from '../outils/bureau.mjs';

const tours = Number(process.env.TOURS ?? 5);
const builds = [{ nom: 'orvel', executable: undefined }];
if (process.env.ORVEL_BENCH_AUTRE) builds.push({ nom: 'autre', executable: process.env.ORVEL_BENCH_AUTRE });

const script = `const [tours, fini] = arguments;
  // About 10 MB of assessment-like JSON texts.
  const entrees = {};
  const fiche = JSON.stringify({ titre: 'Évaluation de mi-semestre', lignes: Array.from({ length: 15 }, (_, i) => ({ cle: 'one:C' + i, niveau: 'Maîtrisé', observation: 'Très bonne progression, à poursuivre.' })) });
  let taille = 0;
  for (let i = 0; taille < 10 * 1024 * 1024; i++) { entrees['dnmade.fiche.' + i] = fiche; taille += fiche.length; }
  const m = { enregistrer: [], texte: [], traversee: [], lire: [], analyse: [], petit: [], aller: [], retour: [] };
  // The keys in ascending order, as the vault commands send a map.
  const enOrdre = (e) => { const t = Object.create(null); for (const c of Object.keys(e).sort()) t[c] = e[c]; return t; };
  const octets = new TextEncoder().encode(JSON.stringify({ nom: 'enregistrer_coffre', arguments: { entrees } }));
  const chrono = async (liste, f) => { const debut = performance.now(); const r = await f(); liste.push(performance.now() - debut); return r; };
  (async () => {
    for (let t = 0; t < tours; t++) {
      await chrono(m.texte, () => JSON.stringify({ nom: 'enregistrer_coffre', arguments: { entrees } }));
      // Same size, refused by name once the host has read it: the crossing and the parse alone.
      await chrono(m.traversee, () => window.orvelHote.invoquer('commande_du_banc', { entrees }).then(
        () => { throw new Error('appel inconnu accepté'); }, (e) => { if (!(e instanceof Error)) throw e; }));
      await chrono(m.enregistrer, () => window.orvelHote.invoquer('enregistrer_coffre', { entrees: enOrdre(entrees) }));
      const lu = await chrono(m.lire, () => window.orvelHote.invoquer('lire_coffre'));
      if (Object.keys(lu).length !== Object.keys(entrees).length) throw new Error('carte relue incomplète');
      const reponse = JSON.stringify({ resultat: lu });
      await chrono(m.analyse, () => JSON.parse(reponse));
      await chrono(m.petit, () => window.orvelHote.invoquer('version_application'));
      // The floor: the same bytes there and back, the host neither reading nor writing anything.
      // A build without the echo serves a page of its own instead: no floor for it.
      let debut = performance.now();
      const echo = await fetch('/__echo', { method: 'POST', body: octets, referrerPolicy: 'same-origin' });
      const aller = performance.now() - debut;
      debut = performance.now();
      const rendus = await echo.arrayBuffer();
      if (echo.ok && echo.headers.get('content-type') === 'application/octet-stream') {
        if (rendus.byteLength !== octets.byteLength) throw new Error('écho incomplet');
        m.aller.push(aller);
        m.retour.push(performance.now() - debut);
      }
    }
    fini({ m, taille, octets: octets.byteLength });
  })().catch((e) => fini({ erreur: String(e) }));`;

const mediane = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const mesures = builds.map(() => ({}));
let taille = 0;
let octetsAppel = 0;
// One round per build in turn, so that both meet the same load.
for (let tour = 0; tour < (builds.length > 1 ? 3 : 1); tour++) {
  for (const [i, build] of builds.entries()) {
    const app = await ouvrirOrvel({ executable: build.executable });
    try {
      await app.driver.manage().setTimeouts({ script: 600_000 });
      const creation = await app.invoquer('creer_coffre', { motDePasse: 'mot de passe du banc' });
      if (!creation.resultat) throw new Error(`creer_coffre : ${JSON.stringify(creation)}`);
      const r = await app.driver.executeAsyncScript(script, builds.length > 1 ? Math.ceil(tours / 2) : tours);
      if (r.erreur) throw new Error(r.erreur);
      taille = r.taille;
      octetsAppel = r.octets;
      for (const [cle, v] of Object.entries(r.m)) (mesures[i][cle] ??= []).push(...v);
    } finally {
      await app.fermer();
    }
  }
}
const mo = (taille / 1048576).toFixed(1);
const ms = (v) => `${mediane(v).toFixed(0)} ms`;
for (const [i, build] of builds.entries()) {
  const m = mesures[i];
  const prefixe = builds.length > 1 ? `[${build.nom}] ` : '';
  console.log(`${prefixe}enregistrer_coffre de ${mo} Mo depuis la page : médiane ${ms(m.enregistrer)} (min ${Math.min(...m.enregistrer).toFixed(0)}, ${m.enregistrer.length} tours), dont texte JSON de l'appel dans la page ${ms(m.texte)}, traversée du pont et lecture de l'appel par l'hôte ${ms(m.traversee)}`);
  console.log(`${prefixe}lire_coffre de ${mo} Mo depuis la page : médiane ${ms(m.lire)}, dont analyse de la réponse dans la page ${ms(m.analyse)} ; un petit appel ${mediane(m.petit).toFixed(1)} ms`);
  if (m.aller.length) console.log(`${prefixe}plancher du moteur, les mêmes ${(octetsAppel / 1048576).toFixed(1)} Mio d'octets sans rien analyser : corps de requête jusqu'à la réponse ${ms(m.aller)}, corps de réponse ${ms(m.retour)}`);
}
console.log(`(web view ; charge de la machine ${loadavg()[0].toFixed(1)})`);
process.exit(0);
