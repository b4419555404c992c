// End-to-end cost of saving a 10 MB entry map from the page through the desktop bridge to the
// vault file (enregistrer_coffre), and of reading it back (lire_coffre), in the real orvel, with
// the parts apart: the page's JSON text of the call, the bridge's crossing with the host's parse
// of the call (a call of the same size that the host refuses once read), and on the way back the
// page's parse of the answer. Then a school's map (one record of 10 MB) saved after one teacher-sized
// change, as the page saves it: only what changed (modifier_coffre), beside the host's own save of
// the whole map measured in the same rounds (bench-coffre). ORVEL_BENCH_AUTRE=<path of another
// orvel> measures that build too, in alternate rounds, for a before/after comparison under the
// same load.
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join } from 'node:path';
import { createRequire } from 'node:module';
import { ouvrirOrvel, racine } from '../outils/bureau.mjs';

const tours = Number(process.env.TOURS ?? 5);
const builds = [{ nom: 'orvel', executable: undefined }];
if (process.env.ORVEL_BENCH_AUTRE) builds.push({ nom: 'autre', executable: process.env.ORVEL_BENCH_AUTRE });

const script = `const [tours, fini] = arguments;
  // About 10 MB of assessment-like JSON texts.
  const entrees = {};
  const fiche = JSON.stringify({ titre: 'Évaluation de mi-semestre', lignes: Array.from({ length: 15 }, (_, i) => ({ cle: 'one:C' + i, niveau: 'Maîtrisé', observation: 'Très bonne progression, à poursuivre.' })) });
  let taille = 0;
  for (let i = 0; taille < 10 * 1024 * 1024; i++) { entrees['dnmade.fiche.' + i] = fiche; taille += fiche.length; }
  const m = { enregistrer: [], texte: [], traversee: [], lire: [], analyse: [], petit: [], aller: [], retour: [],
    hote: [], entetes: [], corps: [], decodage: [], analyseCorps: [], couche: [] };
  // The read as the bridge makes it, step by step: the host's own time (its Server-Timing), the
  // answer's headers (the host's work and the first bytes), its body, then the page's decoding
  // and parse of it.
  const lireParEtapes = async () => {
    const debut = performance.now();
    const reponse = await fetch('/__appel', { method: 'POST', body: JSON.stringify({ nom: 'lire_coffre', arguments: null }),
      headers: { 'content-type': 'application/json' }, referrerPolicy: 'same-origin' });
    const entetes = performance.now();
    const hote = /hote;dur=([0-9.]+)/.exec(reponse.headers.get('server-timing') ?? '');
    const corps = await reponse.arrayBuffer();
    const recu = performance.now();
    const texte = new TextDecoder().decode(corps);
    const decode = performance.now();
    JSON.parse(texte);
    const fin = performance.now();
    if (hote) m.hote.push(Number(hote[1]));
    m.entetes.push(entetes - debut);
    m.corps.push(recu - entetes);
    m.decodage.push(decode - recu);
    m.analyseCorps.push(fin - decode);
  };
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
      await lireParEtapes();
      // The page's own read, as the shell makes it: the vault layer's checks and its copies of the map.
      if (window.coffreBanc) await chrono(m.couche, () => window.coffreBanc.lire());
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

// A module of the interface as it ships, bundled for the page under `nom`.
const { build } = createRequire(join(racine, 'interface/package.json'))('esbuild');
const empaqueter = async (module, nom) =>
  (await build({ entryPoints: [join(racine, 'interface/src', module)], bundle: true, format: 'iife', globalName: nom, write: false }))
    .outputFiles[0].text;

// The page's own diff, installed in the page as window.differenceBanc.
const difference = (await empaqueter('stockage/difference.ts', 'differenceBanc')) + '\nwindow.differenceBanc = differenceBanc;';

const scriptModification = `const [tours, fini] = arguments;
  // A school's map: the assessments record of about 10 MB, its journal, a few small entries.
  const fiche = (i) => JSON.stringify({ id: 'f' + i, titre: 'Évaluation ' + i + ' — maquette', promo: 'p2025', semestre: 'S3',
    lignes: Array.from({ length: 6 }, (_, l) => ({ cle: 'one:C' + l, libelle: 'Concevoir une réponse argumentée' })),
    resultats: Object.fromEntries(Array.from({ length: 28 }, (_, e) => ['e' + e, { 'one:C0': { pos: (i * e) % 101, com: 'Bien, à approfondir' } }])) });
  const liste = [];
  for (let i = 0, taille = 0; taille < 10 * 1024 * 1024; i++) { const f = fiche(i); liste.push(f); taille += f.length; }
  let fiches = '[' + liste.join(',') + ']';
  let journal = JSON.stringify(Object.fromEntries(Array.from({ length: 500 }, (_, i) => ['f' + i, ['2026-03-03T10:00:00Z', 'Zoé Martin']])));
  let base = Object.assign(Object.create(null), { 'dnmade.data': '{"moi":"t1"}', 'dnmade.fiches': fiches, 'orvel.identite': '{"nom":"Zoé Martin"}', 'orvel.modifications': journal });
  const m = { modifier: [], principal: [], difference: [], vide: [], comparaison: [] };
  (async () => {
    let { jeton } = await window.orvelHote.invoquer('enregistrer_coffre', { entrees: base, jeton: true });
    for (let t = 0; t < tours; t++) {
      // One assessment's comments changed in the middle of the record, and a journal line.
      const debutFiche = fiches.indexOf('{"id":"f', fiches.length >> 1);
      const ancienne = fiches.slice(debutFiche, fiches.indexOf('{"id":"f', debutFiche + 1) - 1);
      const nouvelle = ancienne.replaceAll('Bien, à approfondir', 'Très bien ' + t);
      fiches = fiches.slice(0, debutFiche) + nouvelle + fiches.slice(debutFiche + ancienne.length);
      journal = journal.slice(0, -1) + ',"n' + t + '":["2026-03-04T10:00:00Z","Zoé Martin"]}';
      fiches.indexOf('\\u0001'); journal.indexOf('\\u0001'); // flat strings, as a record read or written is
      const entrees = Object.assign(Object.create(null), base, { 'dnmade.fiches': fiches, 'orvel.modifications': journal });
      const debut = performance.now();
      const d = window.differenceBanc.difference(base, entrees);
      m.difference.push(performance.now() - debut);
      const envoi = window.orvelHote.invoquer('modifier_coffre', { base: jeton, ...d });
      m.principal.push(performance.now() - debut);
      ({ jeton } = await envoi);
      m.modifier.push(performance.now() - debut);
      base = entrees;
      // The same call with nothing changed: the host's rebuild, sealing and writing, and the bridge.
      const vide = performance.now();
      ({ jeton } = await window.orvelHote.invoquer('modifier_coffre', { base: jeton, remplacees: {}, retirees: [], epissures: [] }));
      m.vide.push(performance.now() - vide);
      // The difference's floor: every unit of the record compared once, by the engine's own ===
      // between two equal texts held apart (joined from two parts, so not the record itself).
      const double = fiches.slice(0, 1000) + fiches.slice(1000);
      double.indexOf('\\u0001');
      const comparaison = performance.now();
      if (double !== fiches) throw new Error('copie différente');
      m.comparaison.push(performance.now() - comparaison);
    }
    const relue = await window.orvelHote.invoquer('lire_coffre');
    if (relue['dnmade.fiches'] !== fiches || relue['orvel.modifications'] !== journal) throw new Error('carte relue différente');
    fini({ m, taille: fiches.length });
  })().catch((e) => fini({ erreur: String(e) }));`;

// The page's vault layer, installed in the page as window.coffreBanc.
const couche = (await empaqueter('hote/commandes-coffre.ts', 'coucheBanc')) +
  '\nwindow.coffreBanc = coucheBanc.commandesCoffre(window.orvelHote);';

// The host's own save of a 10 MB school's map, and its side of the save of one change.
// make bench builds it in build/host-bench; a development build with ORVEL_BENCH in build/host.
const banc = ['build/host-bench/bench/bench-coffre', 'build/host/bench/bench-coffre'].map((c) => join(racine, c)).find(existsSync);
const hoteSeul = () => {
  if (!banc) return null;
  const [entier, modifie] = execFileSync(banc, ['--enregistrer-10mo'], { encoding: 'utf8' }).trim().split(' ').map(Number);
  return { entier, modifie };
};

const hote = { entier: [], modifie: [] };
const mesurerHote = () => {
  const h = hoteSeul();
  if (!h) return;
  hote.entier.push(h.entier);
  hote.modifie.push(h.modifie);
};

const mediane = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const mesures = builds.map(() => ({}));
let taille = 0;
let octetsAppel = 0;
let tailleFiches = 0;
// One round per build in turn, so that both meet the same load.
for (let tour = 0; tour < (builds.length > 1 ? 3 : 1); tour++) {
  // The host's own save just before and just after the page's rounds, under the same load.
  mesurerHote();
  for (const [i, build] of builds.entries()) {
    const app = await ouvrirOrvel({ executable: build.executable });
    try {
      await app.driver.manage().setTimeouts({ script: 600_000 });
      const creation = await app.invoquer('creer_coffre', { motDePasse: 'mot de passe du banc' });
      if (!creation.resultat) throw new Error(`creer_coffre : ${JSON.stringify(creation)}`);
      await app.driver.executeScript(couche);
      const r = await app.driver.executeAsyncScript(script, builds.length > 1 ? Math.ceil(tours / 2) : tours);
      if (r.erreur) throw new Error(r.erreur);
      taille = r.taille;
      octetsAppel = r.octets;
      for (const [cle, v] of Object.entries(r.m)) (mesures[i][cle] ??= []).push(...v);
      await app.driver.executeScript(difference);
      const rm = await app.driver.executeAsyncScript(scriptModification, builds.length > 1 ? Math.ceil(tours / 2) : tours);
      // A build from before the save of changes has no modifier_coffre: nothing to measure there.
      if (rm.erreur && !/commande inconnue/.test(rm.erreur)) throw new Error(rm.erreur);
      if (!rm.erreur) {
        tailleFiches = rm.taille;
        for (const [cle, v] of Object.entries(rm.m)) (mesures[i][cle] ??= []).push(...v);
      }
    } finally {
      await app.fermer();
    }
    mesurerHote();
  }
}
const mo = (taille / 1048576).toFixed(1);
const ms = (v) => `${mediane(v).toFixed(0)} ms`;
for (const [i, build] of builds.entries()) {
  const m = mesures[i];
  const prefixe = builds.length > 1 ? `[${build.nom}] ` : '';
  console.log(`${prefixe}enregistrer_coffre de ${mo} Mo depuis la page : médiane ${ms(m.enregistrer)} (min ${Math.min(...m.enregistrer).toFixed(0)}, ${m.enregistrer.length} tours), dont texte JSON de l'appel dans la page ${ms(m.texte)}, traversée du pont et lecture de l'appel par l'hôte ${ms(m.traversee)}`);
  console.log(`${prefixe}lire_coffre de ${mo} Mo depuis la page : médiane ${ms(m.lire)}, dont analyse de la réponse dans la page ${ms(m.analyse)} ; un petit appel ${mediane(m.petit).toFixed(1)} ms`);
  const hoteLu = m.hote.length ? `dans l'hôte ${ms(m.hote)}, ` : '';
  console.log(`${prefixe}  la même lecture par étapes : ${hoteLu}jusqu'aux en-têtes ${ms(m.entetes)}, corps ${ms(m.corps)}, décodage UTF-8 ${ms(m.decodage)}, analyse JSON ${ms(m.analyseCorps)}${m.couche.length ? ` ; par la couche du coffre de la page (contrôles et copies de la carte) ${ms(m.couche)}` : ''}`);
  if (m.aller.length && m.hote.length) {
    const plancher = mediane(m.hote) + mediane(m.retour) + mediane(m.decodage) + mediane(m.analyseCorps);
    console.log(`${prefixe}  plancher de la lecture depuis la page : hôte + corps nu de l'écho + décodage + analyse = ${plancher.toFixed(0)} ms, soit ${(plancher / mediane(m.hote)).toFixed(2)} × l'hôte (objectif ≤ 1.5) ; lecture mesurée ÷ hôte ${(mediane(m.lire) / mediane(m.hote)).toFixed(2)}`);
  }
  if (m.modifier?.length) {
    const rapport = hote.entier.length ? ` ÷ l'enregistrement propre de l'hôte (carte entière, bench-coffre) ${ms(hote.entier)} = ${(mediane(m.modifier) / mediane(hote.entier)).toFixed(2)} (objectif ≤ 1.5 ; côté hôte seul, modifier_coffre ${ms(hote.modifie)})` : '';
    console.log(`${prefixe}enregistrer après une modification (quelques centaines d'octets au milieu d'un enregistrement de ${(tailleFiches / 1048576).toFixed(1)} Mo) depuis la page : médiane ${ms(m.modifier)}${rapport} ; fil principal de la page ${ms(m.principal)}, dont la différence ${ms(m.difference)} (plancher : l'enregistrement comparé unité par unité d'un seul ===, ${ms(m.comparaison)}) ; le même appel sans aucun changement ${ms(m.vide)}`);
    if (hote.entier.length) console.log(`${prefixe}  pour comparaison, la carte entière depuis la page ÷ l'enregistrement propre de l'hôte : ${(mediane(m.enregistrer) / mediane(hote.entier)).toFixed(2)}`);
  }
  if (m.aller.length) console.log(`${prefixe}plancher du moteur, les mêmes ${(octetsAppel / 1048576).toFixed(1)} Mio d'octets sans rien analyser : corps de requête jusqu'à la réponse ${ms(m.aller)}, corps de réponse ${ms(m.retour)}`);
}
console.log(`(web view ; charge de la machine ${loadavg()[0].toFixed(1)})`);
process.exit(0);
