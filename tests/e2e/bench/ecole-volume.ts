// Seeded schools of the volume benchmarks, built by the screens' own modules: a long list of
// saved assessments, one very large class grid, one very large promotion. Bundled by the benches
// (and by any profiling run) with the screens' modules; deterministic for a given size.
import { buildData } from '../../../interface/heritage/application/chargement/construction';
import { migrateData } from '../../../interface/heritage/application/chargement/migration';
import { addMention } from '../../../interface/heritage/application/etablissement/diplomes';
import { promoNomAuto } from '../../../interface/heritage/application/etablissement/promotions';
import { projectRef } from '../../../interface/heritage/application/referentiel/projection';
import { REF_DEFAULT } from '../../../interface/heritage/application/referentiel/ref-default';

export interface TailleEcole {
  /** Saved assessments. */
  fiches: number;
  /** Promotions, and students in each. */
  promos: number;
  eleves: number;
  /** Lines of each assessment. */
  lignes: number;
  /** Students of each assessment with results (at most the promotion's). */
  evalues: number;
}

const NIVEAUX = ['Insuffisant', 'Fragile', 'Satisfaisant', 'Très bonne maîtrise'];

/** The school year in progress, so that the promotions are in progress whenever the bench runs. */
function anneeCourante(): number {
  const d = new Date();
  return d.getMonth() >= 8 ? d.getFullYear() : d.getFullYear() - 1;
}

/** The store's entries of a school of that size; `brouillon` makes the assessment at that position the draft. */
export function genererEcole(t: TailleEcole, brouillon?: number): Record<string, string> {
  const data = migrateData(buildData(REF_DEFAULT(), ['Carnet de projet', 'Planches de projet', 'Oral']));
  data.diplomes[0]!.code = 'DNO';
  const comps = projectRef(data).competences;
  const annee = anneeCourante();
  const promos = [];
  for (let k = 0; k < t.promos; k++) {
    const liste = Array.from({ length: t.eleves }, (_, i) => ({ id: `s${k}-${i}`, prenom: 'Élève' + i, nomFam: 'P' + k, nom: `Élève${i} P${k}` }));
    const p = { id: 'p' + k, nom: '', debut: annee - (k % 3), diplomeId: data.diplomes[0]!.id, liste, eleves: liste.map((s) => s.nom).join('\n') };
    p.nom = promoNomAuto(data, p as never);
    promos.push(p);
  }
  const fiches = [];
  for (let f = 0; f < t.fiches; f++) {
    const p = promos[f % promos.length]!;
    const items = Array.from({ length: t.lignes }, (_, j) => {
      const k = comps[(f * 7 + j * 5) % comps.length]!;
      // Past the referential's size, the same competency comes back with another operational wording.
      return { code: k.code, op: j < comps.length ? '' : 'g' + f + '-' + j, ecs: k.ecs.slice(0, 2).map((e) => e.ec), livrables: ['Carnet de projet'], libelle: '' };
    });
    const cles = items.map((i) => (i.op ? 'op:' + i.op : 'one:' + i.code));
    const res: Record<string, unknown> = {};
    const debut = (f * 35) % Math.max(1, p.liste.length - t.evalues + 1);
    for (const s of p.liste.slice(debut, debut + t.evalues)) {
      const n: Record<string, number> = {};
      for (const [j, c] of cles.entries()) if ((f + j + s.nom.length) % 5) n[c] = (f + j + s.nom.length) % 4;
      res[s.id] = { n, obs: {}, appr: '', rendu: '2026-10-01' };
    }
    const ops = items.filter((i) => i.op).map((i) => ({ id: i.op, libelle: 'Concevoir ' + i.op, livrables: [] }));
    fiches.push({
      id: 'f' + f, titre: 'Évaluation ' + f + (f % 50 === 0 ? ' — maquette' : ''), semestre: 'S' + (1 + (f % 2)),
      classes: [p.nom], classe: p.nom, promoId: p.id, date: `${annee}-${f % 2 ? '12' : '10'}-15`, livrables: ['Carnet de projet', 'Oral'],
      preset: 'maitrise', niveaux: NIVEAUX, items, ops, res,
      suivi: { saisie: `${annee}-10-01`, evalue: f % 5 === 0 ? `${annee}-10-10` : undefined },
      annulee: f % 97 === 0 ? `${annee}-10-01` : undefined,
    });
  }
  const persiste: Record<string, unknown> = { ...data };
  for (const c of ['ues', 'ecs', 'blocs', 'competences', '_viewOf']) delete persiste[c];
  const entrees: Record<string, string> = {
    'dnmade.data': JSON.stringify(persiste),
    'dnmade.promos': JSON.stringify(promos),
    'dnmade.fiches': JSON.stringify(fiches),
    'dnmade.modules': JSON.stringify({ eleves: true }),
  };
  if (brouillon !== undefined) entrees['dnmade.draft'] = JSON.stringify(fiches[brouillon]);
  return entrees;
}

/**
 * The large school of the load benchmark: 10 mentions of 6 promotions of 25 students, 3,000 saved
 * assessments in an older layout (results keyed by line, levels with their positions), every
 * student of each assessment's promotion assessed.
 */
export function genererGrandeEcole(): Record<string, string> {
  const data = migrateData(buildData(REF_DEFAULT(), ['Carnet de projet', 'Planches de projet']));
  data.diplomes[0]!.code = 'DNO';
  for (let i = 1; i < 10; i++) {
    const d = addMention(data, data.diplomes[0]!.id, 'DN MADE');
    d.mention = 'Mention ' + i;
    d.code = 'DN' + String.fromCharCode(65 + i);
  }
  const comps = projectRef(data).competences;
  const promos = [];
  for (const d of data.diplomes)
    for (let k = 0; k < 6; k++) {
      const c = `${d.code ?? ''}${k}`;
      const liste = Array.from({ length: 25 }, (_, i) => ({ id: `s-${c}-${i}`, prenom: 'Élève' + i, nomFam: c, nom: 'Élève' + i + ' ' + c }));
      promos.push({ id: `p-${c}`, nom: '', debut: 2021 + k, diplomeId: d.id, liste, eleves: liste.map((s) => s.nom).join('\n') });
    }
  const fiches = [];
  for (let f = 0; f < 3000; f++) {
    const p = promos[f % promos.length]!;
    const items = Array.from({ length: 6 }, (_, j) => {
      const k = comps[(f * 7 + j * 5) % comps.length]!;
      return { code: k.code, ecs: k.ecs.slice(0, 2).map((e) => e.ec), livrables: ['Carnet de projet'] };
    });
    const res: Record<string, unknown> = {};
    for (const s of p.liste) {
      const r: Record<string, unknown> = {};
      for (const it of items) r['one:' + it.code] = { n: (f + s.nom.length) % 4, p: 40 + (f % 50) };
      res[s.id] = r;
    }
    fiches.push({ id: 'f' + f, titre: 'Évaluation ' + f, classes: [p.nom], promoId: p.id, sem: 'S' + (1 + (f % 6)), echelle: 'maitrise', items, ops: [], res, date: '2026-0' + (1 + (f % 9)) + '-15' });
  }
  const persiste: Record<string, unknown> = { ...data };
  for (const c of ['ues', 'ecs', 'blocs', 'competences', '_viewOf']) delete persiste[c];
  return {
    'dnmade.data': JSON.stringify(persiste),
    'dnmade.promos': JSON.stringify(promos),
    'dnmade.fiches': JSON.stringify(fiches),
    'dnmade.modules': JSON.stringify({ eleves: true }),
    'orvel.identite': JSON.stringify({ id: 'banc', nom: 'Banc Essai', prenom: 'Banc', nomFamille: 'Essai' }),
  };
}
