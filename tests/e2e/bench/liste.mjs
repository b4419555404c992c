// "Mes évaluations" with 3,000 saved assessments, in the real web view: the paint of the list, one
// keystroke in the title search, and the export of a 35-student assessment to XLSX and to ODS.
// The school is generated and the screens' own modules are bundled for the occasion.
import { join } from 'node:path';
import { racine, ouvrirOrvel } from '../outils/bureau.mjs';

const { build } = await import(join(racine, 'interface/node_modules/esbuild/lib/main.js'));
const tours = Number(process.env.TOURS ?? 5);

const harnais = `
import { charger } from './chargement/demarrage';
import { buildData } from './chargement/construction';
import { migrateData } from './chargement/migration';
import { normaliserEchelles } from './evaluations/echelles';
import { newId, uid } from './etat/identifiants';
import { stockageMemoire } from './etat/stockage';
import { promoNomAuto } from './etablissement/promotions';
import { exportFiche } from './exports/exporter';
import { projectRef } from './referentiel/projection';
import { REF_DEFAULT } from './referentiel/ref-default';
import { MesEvaluations } from './suivi/mes-evaluations';

export function genererEcole() {
  const data = migrateData(buildData(REF_DEFAULT(), ['Carnet de projet', 'Planches de projet', 'Oral']));
  data.diplomes[0].code = 'DNO';
  const comps = projectRef(data).competences;
  const annee = new Date().getMonth() >= 8 ? new Date().getFullYear() : new Date().getFullYear() - 1;
  const promos = [];
  for (let k = 0; k < 8; k++) {
    const liste = Array.from({ length: 35 }, (_, i) => ({ id: newId('s'), prenom: 'Élève' + i, nomFam: 'P' + k, nom: 'Élève' + i + ' P' + k }));
    const p = { id: uid(), nom: '', debut: annee - (k % 4), diplomeId: data.diplomes[0].id, liste, eleves: liste.map((s) => s.nom).join('\\n') };
    p.nom = promoNomAuto(data, p);
    promos.push(p);
  }
  const fiches = [];
  for (let f = 0; f < 3000; f++) {
    const p = promos[f % promos.length];
    const items = Array.from({ length: 6 }, (_, j) => {
      const k = comps[(f * 7 + j * 5) % comps.length];
      return { code: k.code, op: j < 2 ? 'g' + f : '', ecs: k.ecs.slice(0, 2).map((e) => e.ec), livrables: ['Carnet de projet'], libelle: '' };
    });
    const cles = ['op:g' + f, ...items.slice(2).map((i) => 'one:' + i.code)];
    const res = {};
    for (const s of p.liste.slice(0, (f % 3) * 17)) {
      const n = {};
      for (const c of cles) n[c] = (f + s.nom.length) % 4;
      res[s.id] = { n, obs: {}, appr: '', rendu: '2026-10-01' };
    }
    fiches.push({
      id: uid(), titre: 'Évaluation ' + f + (f % 50 === 0 ? ' — maquette' : ''), semestre: 'S' + (1 + (f % 6)),
      classes: [p.nom], classe: p.nom, promoId: p.id, date: '2026-0' + (1 + (f % 9)) + '-15', livrables: ['Carnet de projet', 'Oral'],
      preset: 'maitrise', niveaux: ['Insuffisant', 'Fragile', 'Satisfaisant', 'Très bonne maîtrise'],
      items, ops: [{ id: 'g' + f, libelle: 'Concevoir', livrables: [] }], res,
      distribPrev: f % 4 ? '2026-09-20' : undefined, suivi: { saisie: '2026-09-01', evalue: f % 5 === 0 ? '2026-10-10' : undefined },
      annulee: f % 97 === 0 ? '2026-10-01' : undefined,
    });
  }
  const persiste = { ...data };
  for (const c of ['ues', 'ecs', 'blocs', 'competences', '_viewOf']) delete persiste[c];
  return {
    'dnmade.data': JSON.stringify(persiste),
    'dnmade.promos': JSON.stringify(promos),
    'dnmade.fiches': JSON.stringify(fiches),
    'dnmade.modules': JSON.stringify({ eleves: true }),
  };
}

const attendreImage = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));

/** The list painted into the page, a keystroke in its search field, and two exports. */
export async function mesurer(entrees) {
  const etat = charger(stockageMemoire(entrees), { normaliserEchelles });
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
  return { peintureMs, toucheMs, rangees, apresTouche, exports };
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
  const { rangees, apresTouche, exports } = mesures[0];
  console.log(`liste de 3 000 évaluations (${rangees} affichées) : peinture ${m((x) => x.peintureMs)} ms (objectif < 200 ms), ` +
    `une touche dans la recherche ${m((x) => x.toucheMs)} ms (${apresTouche} restent, objectif < 50 ms)`);
  console.log(`export d'une évaluation de 35 élèves : XLSX ${m((x) => x.exports.xlsx.ms)} ms (${exports.xlsx.octets} octets), ` +
    `ODS ${m((x) => x.exports.ods.ms)} ms (${exports.ods.octets} octets) (objectif < 300 ms chacun) ` +
    `(médianes sur ${tours}, web view ; charge de la machine ${(await import('node:os')).loadavg()[0].toFixed(1)})`);
} finally {
  await app.fermer();
}
process.exit(0);
