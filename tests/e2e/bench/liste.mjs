// "Mes évaluations" with 3,000 saved assessments, in the real web view: the paint of the list, one
// keystroke in the title search, and the export of a 35-student assessment to XLSX and to ODS.
// The school is the seeded one of the volume benchmarks; the screens' own modules are bundled for the occasion.
import { join } from 'node:path';
import { racine, ouvrirOrvel } from '../outils/bureau.mjs';

const { build } = await import(join(racine, 'interface/node_modules/esbuild/lib/main.js'));
const tours = Number(process.env.TOURS ?? 5);

const harnais = `
import { chargerStyleEcrans } from '../../src/demarrage/style-ecrans';
import { charger } from './chargement/demarrage';
import { normaliserEchelles } from './evaluations/echelles';
import { stockageMemoire } from './etat/stockage';
import { exportFiche } from './exports/exporter';
import { MesEvaluations } from './suivi/mes-evaluations';
import { genererEcole as ecoleDeTaille } from '../../../tests/e2e/bench/ecole-volume';

// 8 promotions of 35 students, 3,000 assessments of 6 lines, 34 students assessed in each.
export const genererEcole = () => ecoleDeTaille({ fiches: 3000, promos: 8, eleves: 35, lignes: 6, evalues: 34 });

const attendreImage = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
const debutImage = () => new Promise((r) => requestAnimationFrame(r));
const dessinee = () => new Promise((r) => setTimeout(() => r(performance.now()), 0));
const mediane = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

/** The list painted into the page, a keystroke in its search field, and two exports. */
export async function mesurer(entrees) {
  // The page links the screens' style sheet only once a session needs it.
  await chargerStyleEcrans();
  const etat = charger(stockageMemoire(entrees), { normaliserEchelles });
  // The saved assessments as the list paints them once read (the start reads them after its first frame).
  etat.evaluations.lire();
  const racine = document.createElement('div');
  document.body.append(racine);
  const liste = new MesEvaluations(etat, racine, { ouvrir() {}, afficherAssistant() {}, nouvelle() {} });
  let t = performance.now();
  liste.peindre();
  void racine.offsetHeight;
  const peintureMs = performance.now() - t;
  const rangees = racine.querySelectorAll('tbody tr.rangee').length;
  await attendreImage();
  const champ = racine.querySelector('input.recherche');
  champ.focus();
  champ.value = 'm';
  t = performance.now();
  champ.dispatchEvent(new Event('input'));
  void racine.offsetHeight;
  const toucheMs = performance.now() - t;
  const apresTouche = racine.querySelectorAll('tbody tr.rangee').length;
  const correspondent = racine.querySelector('.compteur').textContent;
  // Once the list is at rest (its rows derived in the background), as a teacher types: a keystroke
  // from the start of a frame to that frame drawn, and its synchronous part.
  for (let i = 0; i < 600 && liste.rangeesAPreparer > 0; i++) await new Promise((r) => setTimeout(r, 50));
  const repos = { script: [], image: [] };
  for (const q of ['', 'm', 'mo', 'b', '']) {
    await attendreImage();
    await debutImage();
    champ.value = q;
    t = performance.now();
    champ.dispatchEvent(new Event('input'));
    repos.script.push(performance.now() - t);
    repos.image.push((await dessinee()) - t);
  }
  // The floor: the bare write of as many rows as a keystroke writes (copies of those shown) to the
  // frame that shows them, and a frame with nothing changed.
  champ.value = 'm';
  champ.dispatchEvent(new Event('input'));
  await attendreImage();
  const rangs = [...racine.querySelectorAll('tbody tr.rangee')].slice(0, apresTouche);
  const nu = [];
  const vide = [];
  for (let i = 0; i < 3; i++) {
    await attendreImage();
    await debutImage();
    t = performance.now();
    vide.push((await dessinee()) - t);
    const corps = document.createElement('tbody');
    corps.append(...rangs.map((r) => r.cloneNode(true)));
    await debutImage();
    t = performance.now();
    rangs[0].closest('table').append(corps);
    nu.push((await dessinee()) - t);
    corps.remove();
  }
  liste.filtres.q = '';
  liste.peindre();
  const f = etat.fiches.find((x) => Object.keys(x.res).length === 34) ?? etat.fiches[2];
  const exports = {};
  for (const format of ['xlsx', 'ods']) {
    t = performance.now();
    const doc = exportFiche(etat, f, format, 'rest');
    exports[format] = { ms: performance.now() - t, octets: doc.octets.length };
  }
  racine.remove();
  return {
    peintureMs, toucheMs, rangees, apresTouche, correspondent, exports,
    reposScript: mediane(repos.script), reposImage: mediane(repos.image), nuMs: mediane(nu), videMs: mediane(vide),
  };
}
`;

const { outputFiles } = await build({
  stdin: { contents: harnais, resolveDir: join(racine, 'interface/heritage/application'), loader: 'ts' },
  bundle: true, format: 'iife', globalName: 'banc', write: false, platform: 'browser', target: 'es2022', logLevel: 'silent',
  loader: { '.css': 'empty' },
});
const code = outputFiles.find((f) => f.path.endsWith('.js') || !f.path.endsWith('.css')).text;
const mediane = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

const app = await ouvrirOrvel();
try {
  await app.driver.manage().setTimeouts({ script: 300_000 });
  const mesures = [];
  for (let i = 0; i < tours; i++) {
    // Generated in the page: the screens' modules need a document to load.
    mesures.push(await app.driver.executeAsyncScript(`${code};
      const fini = arguments[0];
      banc.mesurer(banc.genererEcole()).then(fini, (e) => fini({ erreur: String(e && e.stack || e) }));`));
    if (mesures.at(-1).erreur) throw new Error(mesures.at(-1).erreur);
  }
  const m = (f) => mediane(mesures.map(f)).toFixed(0);
  const { rangees, apresTouche, correspondent, exports } = mesures[0];
  console.log(`liste de 3 000 évaluations (${rangees} affichées) : peinture ${m((x) => x.peintureMs)} ms (objectif < 200 ms), ` +
    `une touche dans la recherche ${m((x) => x.toucheMs)} ms (${correspondent} correspondent, ${apresTouche} dessinées d'abord, objectif ≤ 16 ms)`);
  console.log(`liste au repos : une touche jusqu'à son image dessinée ${m((x) => x.reposImage)} ms, dont script ${m((x) => x.reposScript)} ms ; ` +
    `plancher : écriture nue de ${apresTouche} rangées jusqu'à leur image ${m((x) => x.nuMs)} ms, image sans changement ${m((x) => x.videMs)} ms`);
  console.log(`export d'une évaluation de 35 élèves : XLSX ${m((x) => x.exports.xlsx.ms)} ms (${exports.xlsx.octets} octets), ` +
    `ODS ${m((x) => x.exports.ods.ms)} ms (${exports.ods.octets} octets) (objectif < 300 ms chacun) ` +
    `(médianes sur ${tours}, web view ; charge de la machine ${(await import('node:os')).loadavg()[0].toFixed(1)})`);
} finally {
  await app.fermer();
}
process.exit(0);
