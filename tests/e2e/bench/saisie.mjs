// Results entry for a promotion of 35 students on an assessment of 15 lines, in the real web view:
// from opening the step to its first frame drawn, and from a gauge commit to the frame that shows it.
import { join } from 'node:path';
import { racine, ouvrirOrvel } from '../outils/bureau.mjs';

const { build } = await import(join(racine, 'interface/node_modules/esbuild/lib/main.js'));
const tours = Number(process.env.TOURS ?? 15);
const dossier = join(racine, 'interface/heritage/application');

const harnais = `
import { chargerStyleEcrans } from '../../src/demarrage/style-ecrans';
import { charger } from './chargement/demarrage';
import { stockageMemoire } from './etat/stockage';
import { normaliserEchelles } from './evaluations/echelles';
import { brancherFiches } from './evaluations/enregistrement';
import { monterMesEvaluations } from './evaluations/ecrans/mes-evaluations';

// The frame drawn: its callbacks, then its style, layout and paint, then the next task.
const dessinee = () => new Promise((r) => setTimeout(() => r(performance.now()), 0));
const image = () => new Promise((r) => requestAnimationFrame(() => r(dessinee())));
const debutImage = () => new Promise((r) => requestAnimationFrame(r));

export async function mesurer(tours) {
  // The page links the screens' style sheet only once a session needs it.
  await chargerStyleEcrans();
  const liste = Array.from({ length: 35 }, (_, i) => ({ id: 's' + i, prenom: 'Élève' + i, nomFam: 'Banc', nom: 'Élève' + i + ' Banc' }));
  const items = Array.from({ length: 15 }, (_, j) => ({ code: 'C' + (1 + j) + '.1', op: '', libelle: 'Ligne ' + j, livrables: [] }));
  const fiche = { id: 'banc', titre: 'Banc', classes: ['DI-2025-2028'], semestre: 'S3', preset: 'maitrise',
    niveaux: ['Insuffisant', 'Fragile', 'Satisfaisant', 'Très bonne maîtrise'], items, ops: [], res: {} };
  const st = stockageMemoire({
    'dnmade.promos': JSON.stringify([{ id: 'p1', debut: 2025, diplomeId: 'd0', liste }]),
    'dnmade.fiches': JSON.stringify([fiche]),
    'dnmade.modules': '{"eleves":true}',
  });
  const etat = charger(st, { normaliserEchelles });
  brancherFiches(etat);
  const racine = document.createElement('section');
  document.body.replaceChildren(racine);
  const vue = monterMesEvaluations(etat, racine);
  const ouvertures = [];
  for (let i = 0; i < tours; i++) {
    vue.ouvrir('banc');
    vue.afficherAssistant(3);
    await image();
    const t0 = performance.now();
    vue.afficherAssistant(4);
    ouvertures.push((await image()) - t0);
  }
  const jauges = [...racine.querySelectorAll('.grille-promo [role="slider"]')];
  if (jauges.length !== 35 * 15) throw new Error('grille incomplète : ' + jauges.length);
  if (getComputedStyle(jauges[0].querySelector('.jauge-piste')).height !== '12px') throw new Error('grille sans sa feuille de style');
  const commits = [];
  const synchrones = [];
  for (let i = 0; i < tours * 4; i++) {
    const j = jauges[(i * 37) % jauges.length];
    await image();
    // At the start of a frame, as an input handled before it: the time to that frame drawn is the
    // commit's whole cost, without the wait for the display's next refresh.
    await debutImage();
    const t0 = performance.now();
    j.dispatchEvent(new KeyboardEvent('keydown', { key: i % 2 ? 'ArrowLeft' : 'End', bubbles: true, cancelable: true }));
    synchrones.push(performance.now() - t0);
    commits.push((await dessinee()) - t0);
  }
  return { ouvertures, commits, synchrones };
}
`;

const { outputFiles } = await build({
  stdin: { contents: harnais, resolveDir: dossier, loader: 'ts' },
  bundle: true, format: 'iife', globalName: 'banc', write: false, platform: 'browser', target: 'es2022', logLevel: 'silent',
  loader: { '.css': 'empty' },
});
const mediane = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const centile = (v, q) => [...v].sort((a, b) => a - b)[Math.min(v.length - 1, Math.floor(v.length * q))];

const app = await ouvrirOrvel();
try {
  await app.driver.manage().setTimeouts({ script: 300_000 });
  const m = await app.driver.executeAsyncScript(
    `${outputFiles[0].text};
     const [tours, fini] = arguments;
     banc.mesurer(tours).then(fini, (e) => fini({ erreur: String(e) }));`,
    tours);
  if (m.erreur) throw new Error(m.erreur);
  console.log(`saisie (35 élèves × 15 lignes) : ouverture jusqu'à la première image ${mediane(m.ouvertures).toFixed(1)} ms ` +
    `(objectif < 150 ms), commit d'une jauge jusqu'à son image dessinée ${mediane(m.commits).toFixed(1)} ms ` +
    `(objectif ≤ 16 ms), 90e centile ${centile(m.commits, 0.9).toFixed(1)} ms (objectif ≤ 33 ms), dont travail synchrone ${mediane(m.synchrones).toFixed(1)} ms ` +
    `(${tours} ouvertures, ${m.commits.length} commits, web view ; charge de la machine ${(await import('node:os')).loadavg()[0].toFixed(1)})`);
} finally {
  await app.fermer();
}
process.exit(0);
