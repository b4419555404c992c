// The assessment screens at volume, in the real web view, each on a seeded school of its size:
// - 3,000 saved assessments (the 14.5 MB school): "Évaluer les élèves" from the list to the next
//   frame, and one XLSX export of a grid from the list (save included);
// - one grid of 504 students × 60 lines: its opening to the next frame, and one level set with the
//   keyboard to the frame that shows it;
// - "Progression" of a 20,000-student promotion with 3,000 assessments: its first frame, the time
//   until nothing is left to fill in and the longest wait between frames meanwhile, against the same
//   markup put in bare; the peak memory of the web process, against the same school read alone.
// Printed, never asserted.
import { readdir, readFile } from 'node:fs/promises';
import { loadavg } from 'node:os';
import { join } from 'node:path';
import { racine, ouvrirOrvel } from '../outils/bureau.mjs';

const { build } = await import(join(racine, 'interface/node_modules/esbuild/lib/main.js'));
const tours = Number(process.env.TOURS ?? 3);

const harnais = `
import { chargerStyleEcrans } from '../../src/demarrage/style-ecrans';
import { charger } from './chargement/demarrage';
import { normaliserEchelles } from './evaluations/echelles';
import { brancherFiches } from './evaluations/enregistrement';
import { stockageMemoire } from './etat/stockage';
import { monterMesEvaluations } from './evaluations/ecrans/mes-evaluations';
import { MesEvaluations } from './suivi/mes-evaluations';
import { ProgressionPromotion } from './suivi/progression-promotion';
import { genererEcole, genererGrandeEcole } from '../../../tests/e2e/bench/ecole-volume';

// The next frame drawn: its callbacks, then its style, layout and paint, then the next task.
const dessinee = () => new Promise((r) => setTimeout(() => r(performance.now()), 0));
const image = () => new Promise((r) => requestAnimationFrame(() => r(dessinee())));
const debutImage = () => new Promise((r) => requestAnimationFrame(r));
/** Nothing left of earlier paints: their frames are drawn before a measure starts. */
const calme = async () => { await image(); await image(); };
const repos = () => new Promise((r) => setTimeout(r, 50));
/** Until the list has painted the parts it paints without a scroll. */
async function listeFinie(racine) {
  let n = -1;
  for (let i = 0; i < 400 && racine.querySelectorAll('tbody tr.rangee').length !== n; i++) {
    n = racine.querySelectorAll('tbody tr.rangee').length;
    await repos();
    await calme();
  }
}

function ecrans(entrees) {
  const etat = charger(stockageMemoire(entrees), { normaliserEchelles });
  // Read now: these figures are those of the screens once the start has read the saved assessments.
  etat.evaluations.lire();
  brancherFiches(etat);
  const racine = document.createElement('section');
  document.body.replaceChildren(racine);
  return { etat, racine };
}

export async function liste() {
  await chargerStyleEcrans();
  const { etat, racine } = ecrans(genererGrandeEcole());
  const vue = monterMesEvaluations(etat, racine);
  const enregistres = [];
  const liste = new MesEvaluations(etat, vue.conteneurListe, {
    ouvrir: (id) => vue.ouvrir(id), afficherAssistant: (e) => vue.afficherAssistant(e), nouvelle: () => vue.nouvelle(),
    avantRemplacement: (suite) => vue.avantRemplacement(suite), chargerExemple() {},
    telechargements: { save: async (d) => { enregistres.push(d.data.length); } },
  });
  liste.filtres = { per: [], sem: [], st: [], q: '' };
  vue.brancherListe(() => liste.peindre());
  await listeFinie(racine);
  await calme();
  const cible = etat.fiches[1234].id;
  let t0 = performance.now();
  liste.evaluer(cible);
  const evaluer = (await image()) - t0;
  const jauges = racine.querySelectorAll('.grille-promo [role="slider"]').length;
  vue.montrerListe();
  await listeFinie(racine);
  await calme();
  t0 = performance.now();
  await liste.exporter(etat.fiches[2345].id, 'xlsx', 'eval');
  const exporter = (await image()) - t0;
  if (!enregistres.length) throw new Error("l'export n'a rien enregistré");
  return { evaluer, exporter, jauges, octets: enregistres[0] };
}

export async function grille(tours) {
  const entrees = genererEcole({ fiches: 1, promos: 1, eleves: 504, lignes: 60, evalues: 300 }, 0);
  await chargerStyleEcrans();
  const { etat, racine } = ecrans(entrees);
  const vue = monterMesEvaluations(etat, racine);
  await image();
  const ouvertures = [];
  for (let i = 0; i < tours; i++) {
    vue.afficherAssistant(3);
    await calme();
    const t0 = performance.now();
    vue.afficherAssistant(4);
    ouvertures.push((await image()) - t0);
  }
  // A large grid draws the rows near the window: the gauges are those drawn at each level set.
  const jauges = () => [...racine.querySelectorAll('.grille-promo [role="slider"]')];
  const dessinees = jauges().length;
  const clics = [];
  const scripts = [];
  for (let i = 0; i < tours * 5; i++) {
    const dessin = jauges();
    const j = dessin[(i * 7919) % dessin.length];
    await calme();
    // At the start of a frame, as an input handled before it: the time to that frame drawn is the
    // level set's whole cost, without the wait for the display's next refresh. The key always
    // changes the level.
    await debutImage();
    const t0 = performance.now();
    j.dispatchEvent(new KeyboardEvent('keydown', { key: j.getAttribute('aria-valuenow') === '100' ? 'Home' : 'End', bubbles: true, cancelable: true }));
    scripts.push(performance.now() - t0);
    clics.push((await dessinee()) - t0);
  }
  // The floors: the same frame with nothing changed, and the bare write of one gauge's fill and
  // level name (what a level set must show at the least) to the frame that shows it.
  const vides = [];
  const nues = [];
  for (let i = 0; i < tours * 5; i++) {
    await calme();
    await debutImage();
    let t0 = performance.now();
    vides.push((await dessinee()) - t0);
    const dessin = jauges();
    const j = dessin[(i * 7919) % dessin.length];
    await calme();
    await debutImage();
    t0 = performance.now();
    j.querySelector('.jauge-remplissage').setAttribute('style', 'width: ' + (i * 37) % 100 + '%; background: #3aa76d');
    j.querySelector('.jauge-niveau').textContent = 'n' + i;
    nues.push((await dessinee()) - t0);
  }
  return { ouvertures, clics, scripts, vides, nues, dessinees };
}

export async function progression() {
  await chargerStyleEcrans();
  const { etat, racine } = ecrans(genererEcole({ fiches: 3000, promos: 1, eleves: 20000, lignes: 6, evalues: 35 }));
  await calme();
  const vue = new ProgressionPromotion(etat, racine);
  const occupe = () => racine.querySelector('.progression [aria-busy="true"]');
  // The frame that shows the last part, whatever the polling: the parts change the page.
  let fin = null;
  const observateur = new MutationObserver(() => { if (!fin && !occupe()) fin = image(); });
  observateur.observe(racine, { subtree: true, childList: true, attributes: true });
  const t0 = performance.now();
  vue.peindre();
  const script = performance.now() - t0;
  const balisagePremier = racine.innerHTML;
  const premiere = (await image()) - t0;
  // The frames drawn while the rest arrives: the longest wait between two says whether the window stays free.
  let pire = 0;
  let precedente = performance.now();
  let images = 0;
  const suivre = (t) => {
    pire = Math.max(pire, t - precedente);
    precedente = t;
    images++;
    if (occupe()) requestAnimationFrame(suivre);
  };
  requestAnimationFrame(suivre);
  for (let i = 0; i < 600 && occupe(); i++) await repos();
  observateur.disconnect();
  const complete = (fin ? await fin : performance.now()) - t0;
  const competences = racine.querySelectorAll('.comp').length;
  const lignes = racine.querySelectorAll('.comp > div:nth-child(3) > div').length;
  // Floors: the same markup, that of the first frame and the whole one, put in the page bare (no
  // computation, no template), to the frame that shows it.
  const plancher = async (balisage) => {
    const s = document.createElement('section');
    s.innerHTML = balisage;
    document.body.replaceChildren();
    await calme();
    const t = performance.now();
    document.body.replaceChildren(s);
    return (await image()) - t;
  };
  const balisageComplet = racine.innerHTML;
  const plancherPremier = await plancher(balisagePremier);
  const plancherComplet = await plancher(balisageComplet);
  return { script, premiere, complete, competences, lignes, pire, images, plancherPremier, plancherComplet };
}

/** The same school read, nothing painted: the memory of the data alone. */
export async function donneesSeules() {
  await chargerStyleEcrans();
  ecrans(genererEcole({ fiches: 3000, promos: 1, eleves: 20000, lignes: 6, evalues: 35 }));
  await calme();
  return {};
}
`;

const { outputFiles } = await build({
  stdin: { contents: harnais, resolveDir: join(racine, 'interface/heritage/application'), loader: 'ts' },
  bundle: true, format: 'iife', globalName: 'banc', write: false, platform: 'browser', target: 'es2022', logLevel: 'silent',
  loader: { '.css': 'empty' },
});
const code = outputFiles[0].text;
const mediane = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const centile = (v, q) => [...v].sort((a, b) => a - b)[Math.min(v.length - 1, Math.floor(v.length * q))];
const charge = () => `charge de la machine ${loadavg()[0].toFixed(1)}`;

/** Peak resident memory of the web processes started by this bench, in MB. */
async function picMemoireWeb() {
  let total = 0;
  for (const nom of await readdir('/proc')) {
    if (!/^\d+$/.test(nom)) continue;
    const statut = await readFile(`/proc/${nom}/status`, 'utf8').catch(() => '');
    if (!/^Name:\s*WebKitWebProces/m.test(statut)) continue;
    const environ = await readFile(`/proc/${nom}/environ`, 'utf8').catch(() => '');
    if (!environ.split('\0').includes(`DISPLAY=${process.env.ORVEL_BANC_AFFICHAGE}`)) continue;
    total += Number(/VmHWM:\s*(\d+)/.exec(statut)?.[1] ?? 0) / 1024;
  }
  return total;
}

async function scenario(app, nom, ...args) {
  await app.driver.navigate().refresh();
  const m = await app.driver.executeAsyncScript(`${code};
    const fini = arguments[arguments.length - 1];
    banc.${nom}(...[...arguments].slice(0, -1)).then(fini, (e) => fini({ erreur: String(e) + ' ' + String(e && e.stack) }));`, ...args);
  if (m.erreur) throw new Error(`${nom} : ${m.erreur}`);
  return m;
}

let app = await ouvrirOrvel();
try {
  await app.driver.manage().setTimeouts({ script: 1_800_000 });
  const l = [];
  for (let i = 0; i < tours; i++) l.push(await scenario(app, 'liste'));
  console.log(`école de 3 000 évaluations : « Évaluer les élèves » jusqu'à l'image suivante ${mediane(l.map((x) => x.evaluer)).toFixed(0)} ms ` +
    `(${l[0].jauges} jauges, objectif < 200 ms), un export XLSX ${mediane(l.map((x) => x.exporter)).toFixed(0)} ms ` +
    `(${l[0].octets} octets, objectif < 300 ms) (médianes sur ${tours}, web view ; ${charge()})`);

  const g = await scenario(app, 'grille', tours);
  console.log(`grille de 504 élèves × 60 lignes (${g.dessinees} jauges dessinées sur 30 240) : ouverture ${mediane(g.ouvertures).toFixed(0)} ms (objectif < 500 ms), ` +
    `un niveau jusqu'à son image dessinée médiane ${mediane(g.clics).toFixed(0)} ms, 90e centile ${centile(g.clics, 0.9).toFixed(0)} ms ` +
    `(objectif ≤ 16 ms), dont script ${mediane(g.scripts).toFixed(1)} ms ; plancher : écriture nue d'une jauge jusqu'à son image ` +
    `médiane ${mediane(g.nues).toFixed(0)} ms, 90e centile ${centile(g.nues, 0.9).toFixed(0)} ms, image sans changement ${mediane(g.vides).toFixed(0)} ms ` +
    `(${g.ouvertures.length} ouvertures, ${g.clics.length} niveaux, web view ; ${charge()})`);
} finally {
  await app.fermer();
}

// A fresh window, so that the peak memory is that of this paint alone; another for the data alone.
const memoire = async (nom) => {
  const a = await ouvrirOrvel();
  process.env.ORVEL_BANC_AFFICHAGE = a.affichage;
  try {
    await a.driver.manage().setTimeouts({ script: 1_800_000 });
    const m = await scenario(a, nom);
    return { ...m, memoire: await picMemoireWeb() };
  } finally {
    await a.fermer();
  }
};
const p = await memoire('progression');
const d = await memoire('donneesSeules');
console.log(`« Progression », promotion de 20 000 élèves et 3 000 évaluations : première image ${p.premiere.toFixed(0)} ms ` +
  `(dont script ${p.script.toFixed(0)} ms), répartitions complètes ${p.complete.toFixed(0)} ms (${p.competences} compétences, ` +
  `${p.lignes} évaluations listées, objectif < 1 s), attente la plus longue entre deux images pendant le remplissage ` +
  `${p.pire.toFixed(0)} ms (${p.images} images) ; plancher : le même balisage posé nu jusqu'à son image, premier ` +
  `${p.plancherPremier.toFixed(0)} ms, complet ${p.plancherComplet.toFixed(0)} ms ; pic mémoire du processus web ` +
  `${p.memoire.toFixed(0)} Mo, dont école lue sans rien peindre ${d.memoire.toFixed(0)} Mo (web view ; ${charge()})`);
process.exit(0);
