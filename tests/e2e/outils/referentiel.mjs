// A school record built around a given referential, by the screens' own modules (bundled for the
// occasion), ready to be written into the vault as "dnmade.data".
import { join } from 'node:path';
import { racine } from './bureau.mjs';

const { build } = await import(join(racine, 'interface/node_modules/esbuild/lib/main.js'));

const harnais = `
import { buildData } from './chargement/construction';
import { migrateData } from './chargement/migration';

export function ecole(ref) {
  const data = migrateData(buildData(ref, ['Carnet de projet']));
  // The view is rebuilt from the dictionary and the referential when the screens load.
  for (const c of ['ues', 'ecs', 'blocs', 'competences', '_viewOf']) delete data[c];
  return data;
}
`;

const { outputFiles } = await build({
  stdin: { contents: harnais, resolveDir: join(racine, 'interface/heritage/application'), loader: 'ts' },
  bundle: true, format: 'iife', globalName: 'ecole', write: false, platform: 'browser', target: 'es2022', logLevel: 'silent',
});
const module = new Function(`${outputFiles[0].text}; return ecole;`)();

/**
 * The stored school record for a referential in the flat shape: { meta, blocs, ues, familles,
 * competences: [{ code, libelle, bloc, ecs: [{ ec, famille, sem, dn }] }] }.
 */
export const ecolePour = (ref) => module.ecole(structuredClone(ref));

const NIVEAUX = [
  { annee: 1, code: 'DN1', label: 'Initié', semestres: ['S1', 'S2'] },
  { annee: 2, code: 'DN2', label: 'Guidé', semestres: ['S3', 'S4'] },
  { annee: 3, code: 'DN3', label: 'Autonomie', semestres: ['S5', 'S6'] },
];

/**
 * A referential of the given size, every course running S1 to S6 with one code per year, each
 * competency linked to `liens` courses spread over the units, in two or three semesters each.
 */
export function referentielGenere({ ues, coursParUe, blocs, compsParBloc, liens }) {
  const familles = [];
  for (let u = 0; u < ues; u++)
    for (let c = 0; c < coursParUe; c++) familles.push({ nom: `EC Atelier ${u + 1}.${c + 1}`, ue: `UE Unité ${u + 1}`, couleur: '#' + ((0x4a7fb0 + u * 0x1f3b27 + c * 0x0b1305) & 0xffffff).toString(16).padStart(6, '0'), u, c });
  const competences = [];
  for (let b = 1; b <= blocs; b++)
    for (let k = 1; k <= compsParBloc; k++) {
      const n = competences.length;
      const ecs = [];
      for (let l = 0; l < liens; l++) {
        const f = familles[(n * 7 + l * 11) % familles.length];
        for (let s = 1 + ((n + l) % 4); s <= 6; s += 2) {
          const a = Math.ceil(s / 2);
          ecs.push({ ec: `EC ${f.u + 1 + 8 * (a - 1)}.${f.c + 1}`, famille: f.nom, sem: 'S' + s, dn: 'DN' + a });
        }
      }
      competences.push({ code: `C${b}.${k}`, bloc: b, libelle: `Compétence ${b}.${k} : conduire une étape de projet et en rendre compte`, ecs });
    }
  return {
    meta: { diplome: 'DN MADE mention Essai', niveaux: NIVEAUX, blocTint: '#D1F1DA' },
    blocs: Array.from({ length: blocs }, (_, i) => ({ num: i + 1, nom: `Bloc d'essai ${i + 1}` })),
    ues: Array.from({ length: ues }, (_, u) => ({ nom: `UE Unité ${u + 1}`, couleur: '#8DABC7' })),
    familles: familles.map(({ nom, ue, couleur }) => ({ nom, ue, couleur })),
    competences,
  };
}
