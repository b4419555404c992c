// Soak: a long random session on the real window (edits, saves, exports, tab changes) with the
// orvel process killed (SIGKILL) at random moments, saves in flight included. After each restart
// and unlock, the vault must hold every acknowledged save, and lose nothing older than the
// autosave delay. The memory of all the application's processes and the save round-trip are
// recorded along the way.
//
//   node soak/soak.mjs [--sauvegardes N] [--arrets K] [--graine S] [--court] [--marge MS]
import { readFileSync, watch } from 'node:fs';
import { mkdir, mkdtemp, rm, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { parseArgs } from 'node:util';
import { artefacts, demanderFermetureFenetre, orvel, ouvrirOrvel, racine } from '../outils/bureau.mjs';
import { ecran, remplirEtValider } from '../outils/ecrans-coffre.mjs';
import { comparerCoffre, installerCrochet, ouverture, releve } from './crochet.mjs';
import { attendre, attendreEcrans, degager, gestes, preparer, verifierExport } from './gestes.mjs';
import { generateur } from './hasard.mjs';
import { arbre, attendreFin, enfantsNommes, memoire, pidOrvel } from './processus.mjs';
import { verifier } from './verification.mjs';

const { values: options } = parseArgs({
  options: {
    sauvegardes: { type: 'string' },
    arrets: { type: 'string' },
    graine: { type: 'string' },
    court: { type: 'boolean', default: false },
    marge: { type: 'string', default: '250' },
  },
});
const court = options.court;
const cible = Number(options.sauvegardes ?? (court ? 150 : 10_000));
const arretsVoulus = Number(options.arrets ?? (court ? 3 : 50));
const graine = options.graine !== undefined ? Number(options.graine) >>> 0 : (Math.random() * 2 ** 32) >>> 0;
// The autosave delay, as the interface's start-up sets it, and the slack allowed to timers and to a
// save already in flight on a loaded machine.
const DELAI_MS = Number(/delaiEnregistrementMs = (\d+)/.exec(readFileSync(join(racine, 'interface/src/demarrage/session.ts'), 'utf8'))?.[1]);
const MARGE_MS = Number(options.marge);
const MOT_DE_PASSE = 'endurance du coffre';
if (!(DELAI_MS > 0)) {
  console.error("délai d'enregistrement introuvable dans interface/src/demarrage/session.ts");
  process.exit(2);
}
if (!(cible > 0 && arretsVoulus > 0 && Number.isFinite(MARGE_MS))) {
  console.error('usage : soak.mjs [--sauvegardes N>0] [--arrets K>0] [--graine S] [--court] [--marge MS]');
  process.exit(2);
}

// Each start of orvel leaves one exit listener (the WebDriver server's stop).
process.setMaxListeners(arretsVoulus + 20);
const h = generateur(graine);
console.log(`délai d'enregistrement : ${DELAI_MS} ms (marge ${MARGE_MS} ms)`);
console.log(`graine : ${graine} (rejouer : make soak GRAINE=${graine} SAUVEGARDES=${cible} ARRETS=${arretsVoulus})`);

// The kills, spread over the run, each at a number of acknowledged saves, each of one kind:
// at a random moment after a reading, at once after a gesture, or while the host writes the vault.
const arrets = Array.from({ length: arretsVoulus }, (_, k) => {
  const pas = cible / (arretsVoulus + 1);
  return {
    apres: Math.max(1, Math.round(pas * (k + 1) + (h.suivant() - 0.5) * pas * 0.6)),
    mode: h.choisir(['hasard', 'saisie', 'enregistrement']),
  };
});

const donnees = await mkdtemp(join(tmpdir(), 'orvel-soak-'));
const dossierExports = join(donnees, 'exports');
await mkdir(dossierExports);
const fichierExport = join(dossierExports, 'document');
const dialogues = Array.from({ length: 2000 }, () => fichierExport);

const bilan = {
  sauvegardes: 0, echecs: 0, arrets: 0, pendantEcriture: 0, avantRenommage: 0, verifies: 0, perdus: 0,
  gestes: 0, gestesEnEchec: 0, demarragesRates: 0, exports: 0, durees: [], memoire: [], pertes: [],
};
let app;
let vie;

function nouvelleVie(hOuverture) {
  return { ouverture: hOuverture, releves: [], envois: [], dernierAcquitte: null, hFinal: hOuverture };
}

/** A reading of the page: the saves since the last one, and the store's fingerprint now. */
async function relever(debut, { complet = false } = {}) {
  const r = await app.driver.executeScript(releve, complet);
  if (!r || !r.h) throw new Error('la page a perdu son observateur (rechargée ?)');
  vie.envois.push(...r.envois);
  bilan.durees.push(...r.durees);
  bilan.sauvegardes += r.durees.length;
  bilan.echecs += r.echecs - (vie.echecsVus ?? 0);
  vie.echecsVus = r.echecs;
  vie.dernierAcquitte = r.dernierAcquitte;
  vie.hFinal = r.h;
  vie.releves.push({ debut, t: Date.now(), h: r.h, envois: vie.envois.length });
  return r;
}

function mesurerMemoire(finDeVie = false) {
  const pid = pidOrvel(orvel, donnees);
  if (!pid) return;
  const { totalKio, detail } = memoire(pid);
  bilan.memoire.push({ sauvegardes: bilan.sauvegardes, totalKio, finDeVie, processus: detail.map((d) => `${d.nom}:${d.pssKio}`).join(' ') });
}

async function ouvrir() {
  try {
    app = await ouvrirOrvel({ donnees, dialogues });
  } catch (e) {
    // Said, counted, and tried once more: a start that fails twice ends the run.
    const pid = pidOrvel(orvel, donnees);
    console.log(`  démarrage raté (${e.message.split('\n')[0]}) ; orvel ${pid ? `toujours là (pid ${pid}, ${arbre(pid).length} processus)` : 'absent'}`);
    bilan.demarragesRates++;
    for (const p of pid ? arbre(pid) : []) process.kill(p, 'SIGKILL');
    for (const p of enfantsNommes('WebKitWebDriver')) process.kill(p, 'SIGKILL');
    app = await ouvrirOrvel({ donnees, dialogues });
  }
}

/** The WebDriver session cannot end cleanly once orvel is gone: its server is stopped by id. */
async function fermerSession() {
  for (const pid of enfantsNommes('WebKitWebDriver')) process.kill(pid, 'SIGKILL');
  await app.fermer({ garderDonnees: true });
}

async function deverrouiller() {
  const { driver } = app;
  await ecran(driver, 'deverrouillage');
  await driver.executeScript(installerCrochet);
  await remplirEtValider(await ecran(driver, 'deverrouillage'), { motDePasse: MOT_DE_PASSE });
  await attendreEcrans(driver);
  const lu = await driver.executeScript(ouverture);
  if (!lu) throw new Error("l'ouverture du coffre n'a pas été vue");
  return lu;
}

let echecsDeSuite = 0;
async function faireGeste(geste) {
  bilan.gestes++;
  try {
    await degager(app.driver);
    await geste.faire({
      driver: app.driver,
      h,
      exporte: async (avant) => {
        await verifierExport(fichierExport, avant);
        bilan.exports++;
      },
    });
    echecsDeSuite = 0;
  } catch (e) {
    // The window no longer answers the gestures: stop rather than wait for saves that cannot come.
    if (++echecsDeSuite >= 25) throw new Error(`25 gestes de suite en échec, le dernier : ${e.message.split('\n')[0]}`);
    bilan.gestesEnEchec++;
    if (bilan.gestesEnEchec <= 20) console.log(`  geste « ${geste.nom} » en échec : ${e.name} ${e.message.split('\n')[0]}`);
    if (bilan.gestesEnEchec <= 5) await app.capture(`soak-echec-${graine}-${bilan.gestesEnEchec}`).catch(() => {});
  }
}

/** Kills orvel as the kind of kill says, restarts, unlocks, and checks the vault found. */
async function tuerEtVerifier(mode) {
  const pid = pidOrvel(orvel, donnees);
  if (!pid) throw new Error('processus orvel introuvable');
  const groupe = arbre(pid);
  mesurerMemoire(true);
  if (mode !== 'hasard') {
    // A change just made: killed at once, or as soon as the host starts writing it.
    const debut = Date.now();
    await faireGeste(h.pondere(gestes.filter((g) => g.modifie)));
    await relever(debut, { complet: true });
  } else {
    await relever(Date.now(), { complet: true });
    await attendre(h.entier(0, 1000));
  }
  let pendantEcriture = false;
  if (mode === 'enregistrement') {
    await new Promise((fini) => {
      const garde = setTimeout(fini, 5_000);
      const veille = watch(app.dossierCoffre, (type, nom) => {
        if (nom !== 'coffre.orvel.provisoire') return;
        process.kill(pid, 'SIGKILL');
        pendantEcriture = true;
        clearTimeout(garde);
        veille.close();
        fini();
      });
    });
  }
  try {
    process.kill(pid, 'SIGKILL');
  } catch {} // already killed by the watcher
  const restants = await attendreFin(groupe, 10_000);
  for (const p of restants) process.kill(p, 'SIGKILL');
  bilan.arrets++;
  await fermerSession();

  await ouvrir();
  const trouve = await deverrouiller();
  const verdict = verifier(vie, trouve.h, { delaiMs: DELAI_MS, margeMs: MARGE_MS });
  bilan.verifies += verdict.verifies;
  if (pendantEcriture) {
    // The kill landed while the host wrote the new map: before its rename, the former map is found.
    bilan.pendantEcriture++;
    if (trouve.h !== vie.hFinal) bilan.avantRenommage++;
  }
  if (!verdict.ok) {
    bilan.perdus += verdict.perdus;
    bilan.pertes.push({ arret: bilan.arrets, mode, raison: verdict.raison, perdus: verdict.perdus });
    console.log(`  PERTE à l'arrêt ${bilan.arrets} (${mode}) : ${verdict.raison}, ${verdict.perdus} changement(s)`);
    const acquitte = vie.dernierAcquitte?.entrees ?? {};
    const cles = [...new Set([...Object.keys(acquitte), ...Object.keys(trouve.entrees)])].filter((k) => acquitte[k] !== trouve.entrees[k]);
    console.log(`  entrées qui diffèrent du dernier enregistrement acquitté : ${cles.join(', ') || 'aucune'}`);
  }
  vie = nouvelleVie(trouve.h);
  await relever(Date.now());
}

/** Waits until the store is quiet and its map acknowledged; the last reading is then the vault. */
async function attendreAcquittement() {
  for (let i = 0; i < 100; i++) {
    await attendre(DELAI_MS + MARGE_MS);
    const r = await relever(Date.now());
    if (r.dernierAcquitte?.h === r.h || (!r.dernierAcquitte && r.h === vie.ouverture)) return r.h;
  }
  throw new Error("le magasin n'a jamais été enregistré");
}

let code = 1;
try {
  await ouvrir();
  await preparer(app, MOT_DE_PASSE);
  // The first life starts from what the vault holds once the set-up is saved (a reload of the
  // page drops what is not saved yet, so it waits for that first).
  const enregistre = async () => {
    await app.driver.executeScript(installerCrochet);
    for (let i = 0; i < 100; i++) {
      await attendre(DELAI_MS + MARGE_MS);
      const c = await app.driver.executeAsyncScript(comparerCoffre);
      if (c && c.coffre === c.magasin) return c.coffre;
    }
    throw new Error("le magasin n'a jamais été enregistré");
  };
  await enregistre();
  await app.driver.navigate().refresh();
  await attendreEcrans(app.driver);
  vie = nouvelleVie(await enregistre());
  await relever(Date.now());
  vie.releves = [];
  bilan.sauvegardes = 0;
  bilan.durees = [];

  const debut = Date.now();
  let prochainArret = 0;
  let sansSauvegarde = 0;
  let prochaineMesure = 0;
  const pasMesure = Math.max(1, Math.floor(cible / 50));
  let dixieme = Math.ceil(cible / 10);
  while (bilan.sauvegardes < cible || prochainArret < arrets.length) {
    if (prochainArret < arrets.length && bilan.sauvegardes >= arrets[prochainArret].apres) {
      await tuerEtVerifier(arrets[prochainArret++].mode);
      continue;
    }
    const debutGeste = Date.now();
    const avant = bilan.sauvegardes;
    await faireGeste(h.pondere(gestes));
    await relever(debutGeste);
    // Gestures that no longer bring saves: the autosave or the host has stopped answering.
    sansSauvegarde = bilan.sauvegardes > avant ? 0 : sansSauvegarde + 1;
    if (sansSauvegarde >= 100) throw new Error(`aucun enregistrement acquitté après 100 gestes (refusés : ${bilan.echecs})`);
    if (bilan.sauvegardes >= prochaineMesure) {
      mesurerMemoire();
      prochaineMesure = bilan.sauvegardes + pasMesure;
    }
    if (bilan.sauvegardes >= dixieme) {
      console.log(`  ${bilan.sauvegardes} enregistrements, ${bilan.arrets} arrêts, ${Math.round((Date.now() - debut) / 1000)} s`);
      while (bilan.sauvegardes >= dixieme) dixieme += Math.ceil(cible / 10);
    }
    // Mostly a pause long enough for the autosave (long enough to be checked, or barely), sometimes
    // a quick next gesture that pushes the save back.
    await attendre(h.suivant() < 0.8 ? h.entier(DELAI_MS + 20, DELAI_MS + MARGE_MS + 200) : h.entier(0, 150));
  }

  // The end: everything saved, the memory read, then a normal restart must find exactly that.
  const final = await attendreAcquittement();
  mesurerMemoire(true);
  const pid = pidOrvel(orvel, donnees);
  await demanderFermetureFenetre(app);
  if ((await attendreFin([pid], 15_000)).length) throw new Error("orvel ne s'est pas arrêté après la fermeture de sa fenêtre");
  await fermerSession();
  await ouvrir();
  const trouve = await deverrouiller();
  const verdict = verifier({ ...vie, hFinal: final }, trouve.h, { delaiMs: DELAI_MS, margeMs: MARGE_MS });
  bilan.verifies += verdict.verifies;
  if (trouve.h !== final) {
    bilan.perdus += Math.max(1, verdict.perdus);
    console.log('  PERTE à la fin : le coffre ne contient pas le dernier état enregistré');
  }
  const duree = Math.round((Date.now() - debut) / 1000);
  await garderMemoire();
  code = rapport(duree);
} catch (e) {
  console.error(`endurance interrompue : ${e.stack ?? e}`);
  console.error(`graine : ${graine}`);
} finally {
  await app?.fermer({ garderDonnees: true }).catch(() => {});
  await rm(donnees, { recursive: true, force: true });
}
process.exit(code);

function mediane(valeurs) {
  const v = [...valeurs].sort((a, b) => a - b);
  return v.length ? (v.length % 2 ? v[(v.length - 1) / 2] : (v[v.length / 2 - 1] + v[v.length / 2]) / 2) : NaN;
}

function rapport(duree) {
  const dixieme = Math.max(1, Math.floor(bilan.durees.length / 10));
  const premieres = mediane(bilan.durees.slice(0, dixieme));
  const dernieres = mediane(bilan.durees.slice(-dixieme));
  // Each kill starts the processes afresh: the end of the run is compared with the end of the
  // first life that reached a tenth of the run, both read after a life's worth of gestures.
  const reference = bilan.memoire.find((m) => m.finDeVie && m.sauvegardes >= cible / 10) ?? bilan.memoire.find((m) => m.sauvegardes >= cible / 10);
  const finale = bilan.memoire.at(-1);
  const derive = reference && finale ? ((finale.totalKio - reference.totalKio) / reference.totalKio) * 100 : NaN;
  const mio = (kio) => (kio / 1024).toFixed(1);
  console.log(`graine : ${graine}`);
  console.log(`durée : ${duree} s`);
  console.log(`enregistrements acquittés : ${bilan.sauvegardes} (échecs : ${bilan.echecs})`);
  console.log(`arrêts brutaux : ${bilan.arrets} (dont ${bilan.pendantEcriture} pendant l'écriture du coffre, ${bilan.avantRenommage} avant son renommage)`);
  if (bilan.demarragesRates) console.log(`démarrages ratés puis réussis au second essai : ${bilan.demarragesRates}`);
  console.log(`gestes : ${bilan.gestes} (en échec : ${bilan.gestesEnEchec}), exports : ${bilan.exports}`);
  console.log(`changements vérifiés : ${bilan.verifies}`);
  console.log(`changements perdus : ${bilan.perdus}`);
  console.log(`mémoire (PSS, tous les processus) : ${mio(reference?.totalKio ?? NaN)} Mio en fin de vie après le premier dixième (${reference?.sauvegardes} enregistrements), ${mio(finale?.totalKio ?? NaN)} Mio à la fin, dérive ${derive.toFixed(1)} %`);
  console.log(`aller-retour d'enregistrement médian : ${premieres.toFixed(1)} ms (premiers), ${dernieres.toFixed(1)} ms (derniers)`);

  const echecs = [];
  if (bilan.perdus > 0) echecs.push(`${bilan.perdus} changement(s) perdu(s)`);
  if (bilan.arrets < arretsVoulus) echecs.push(`${bilan.arrets} arrêts sur ${arretsVoulus}`);
  if (bilan.verifies === 0) echecs.push('aucun changement vérifié');
  if (bilan.sauvegardes < cible) echecs.push(`${bilan.sauvegardes} enregistrements sur ${cible}`);
  if (bilan.echecs > 0) echecs.push(`${bilan.echecs} enregistrement(s) refusé(s) par l'hôte`);
  if (bilan.gestesEnEchec > bilan.gestes / 10) echecs.push(`${bilan.gestesEnEchec} gestes en échec sur ${bilan.gestes}`);
  if (!court) {
    // The long run also holds memory and speed to their marks; the short one only reports them.
    if (!(Math.abs(derive) <= 5)) echecs.push(`dérive de la mémoire ${derive.toFixed(1)} % (au plus 5 %)`);
    if (!(dernieres <= premieres * 1.1)) echecs.push('les derniers enregistrements sont plus lents que les premiers');
  }
  if (echecs.length) {
    console.log(`ÉCHEC : ${echecs.join(' ; ')}`);
    return 1;
  }
  console.log('réussi');
  return 0;
}

/** The memory readings, kept as an artefact to look at the curve. */
async function garderMemoire() {
  await mkdir(artefacts, { recursive: true });
  const lignes = bilan.memoire.map((m) => `${m.sauvegardes},${m.totalKio},${m.finDeVie ? 1 : 0},${m.processus}`);
  await writeFile(join(artefacts, `soak-memoire-${graine}.csv`), ['sauvegardes,pss_kio,fin_de_vie,detail', ...lignes].join('\n') + '\n');
}
