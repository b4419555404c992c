import { strFromU8, unzipSync } from 'fflate';
import { describe, expect, it } from 'vitest';
import { studentsOf } from '../evaluations/eleves';
import { buildXlsx } from './classeur';
import { contexteExport, ficheExportee, refExporte } from './fixtures/evaluation-exportee';
import { columns, fname, ligneContexte, ligneEnseignant, rows } from './modele';
import { ecrireOds } from './ods';
import { ecrireXlsx } from './xlsx';

const ctx = contexteExport();

describe('export rows and columns', () => {
  it('put the groups first in their numbering, then the single lines by bloc and code', () => {
    expect(rows(ficheExportee(), refExporte()).map((r) => [r.key, r.bloc, r.code, r.lib, r.comp, r.ec, r.ecn, r.livr])).toEqual([
      ['op:g1', '1, 2', 'C1.1 + C2.3', 'Réaliser une maquette', 'C1.1 — Utiliser les outils\nC2.3 — Présenter', 'EC 2.1', 'Dessin', 'Maquettes de recherches'],
      ['op:g2', '2', 'C2.1 + C1.3', '(compétence opérationnelle à formuler)', 'C2.1 — Conduire un projet', 'EC 10.2, EC 2.1', 'EC 10.2, Dessin', 'Carnet de projet'],
      ['one:C1.2', '1', 'C1.2', '', 'C1.2 — Choisir les matériaux', 'EC 2.1', 'Dessin', 'Carnet de projet'],
      ['one:C10.6', '10', 'C10.6', '', 'C10.6 — Documenter', 'EC 9.1', 'Atelier bois', 'Carnet de projet'],
      ['one:C2.2', '', 'C2.2', 'Argumenter ses choix', 'C2.2', '', '', 'Carnet de projet ; Maquettes de recherches'],
    ]);
  });

  it('add the deliverable column only when lines differ, and the coefficient with the scale "note"', () => {
    const titres = (champs: Parameters<typeof ficheExportee>[0]) => {
      const f = ficheExportee(champs);
      return columns(f, rows(f, refExporte()), 'Critère').map((c) => c.titre);
    };
    const partout = (livrables: string[]) => ({
      livrables,
      items: ficheExportee().items!.map((i) => ({ ...i, op: '', livrables })),
      ops: [],
    });
    expect(titres({})).toEqual(['Enseignement', 'Compétence', 'Livrable', 'Critère', "Niveau d'acquisition", 'Observations']);
    expect(titres(partout(['A', 'B', 'C']))).not.toContain('Livrable');
    expect(titres({ ...partout(['A']), items: [{ code: 'C1.1', livrables: ['A'] }, { code: 'C1.2', livrables: [] }] })).not.toContain('Livrable');
    expect(titres({ preset: 'note', niveaux: ['Note / 20'] })).toContain('Coef.');
    const f0 = ficheExportee();
    expect(columns(f0, rows(f0, refExporte()), '   ')[3]!.titre).toBe('Compétence opérationnelle');
    const f = ficheExportee({ preset: 'note' });
    const evaluation = buildXlsx(f, ctx, undefined, null).feuilles[0]!;
    const entete = evaluation.lignes.findIndex((l) => l[0] === 'Enseignement');
    expect(evaluation.lignes.slice(entete + 1, entete + 6).map((l) => l[4])).toEqual([1, 1, 1, 1, 1]);
  });
});

describe('file names and context lines', () => {
  it.each<[Parameters<typeof ficheExportee>[0], string | undefined, string]>([
    [{}, undefined, 'S3 - DNO2 - Mobilier assise table.xlsx'],
    [{ titre: '', classes: [], classe: '' }, 'restitutions', 'S3 - évaluation - restitutions.xlsx'],
    [{ titre: 'a*?"<>|b\t\nc', classes: ['Autre'] }, undefined, 'S3 - Autre - a b c.xlsx'],
    [{ titre: '   ' }, undefined, 'S3 - DNO2 - évaluation.xlsx'],
    [{ titre: ' // ', semestre: '' }, 'restitutions', 'DNO2 - évaluation - restitutions.xlsx'],
  ])('names %j (person part %s) %s', (champs, personne, attendu) => expect(fname(ficheExportee(champs), ctx.ecole, 'xlsx', personne)).toBe(attendu));

  it('cuts a long name at 120 characters, never inside a character', () => {
    const long = fname(ficheExportee({ titre: 'x'.repeat(200) }), ctx.ecole, 'ods');
    expect(long).toHaveLength(124);
    const emoji = fname(ficheExportee({ titre: 'x'.repeat(105) + '🙂🙂' }), ctx.ecole, 'ods');
    expect(emoji).toBe('S3 - DNO2 - ' + 'x'.repeat(105) + '🙂.ods');
    expect(() => encodeURIComponent(emoji)).not.toThrow();
    // A family emoji is one character of several code points: kept whole or left out.
    const famille = fname(ficheExportee({ titre: 'x'.repeat(104) + '👩‍👩‍👧' }), ctx.ecole, 'ods');
    expect(famille).toBe('S3 - DNO2 - ' + 'x'.repeat(104) + '.ods');
  });

  it('shortens a long title rather than the restitutions part, so the two exports keep distinct names', () => {
    const f = ficheExportee({ titre: 'Projet '.repeat(30) });
    const grille = fname(f, ctx.ecole, 'xlsx');
    const rest = fname(f, ctx.ecole, 'xlsx', 'restitutions');
    expect(rest).toMatch(/^S3 - DNO2 - Projet .+ - restitutions\.xlsx$/);
    expect(rest.length).toBeLessThanOrEqual(125);
    expect(grille).not.toBe(rest.replace(' - restitutions', ''));
  });

  it('write the context and teacher lines', () => {
    expect(ligneContexte(ficheExportee(), ctx)).toBe('DNO2 — Carnet de projet · Maquettes de recherches — S3');
    expect(ligneContexte(ficheExportee({ livrables: [] }), contexteExport(true))).toBe('DNO2 — S3 · DNO2 · Guidé');
    expect(ligneEnseignant(ficheExportee(), 'Léa Martin')).toBe('Enseignant·e : Anne Roy · Élève : Léa Martin');
    expect(ligneEnseignant(ficheExportee({ prof: '' }))).toBe('');
  });
});

describe('workbook', () => {
  const f = ficheExportee();

  it('lays out the grid to fill with its merged title and header height', () => {
    const [evaluation, ...autres] = buildXlsx(f, ctx, undefined, null).feuilles;
    expect(autres.map((x) => x.nom)).toEqual(['Compétences']);
    expect(evaluation!.lignes.slice(0, 9)).toEqual([
      ['MOBILIER: ASSISE / TABLE'], [], ['DNO2 — Carnet de projet · Maquettes de recherches — S3'], ['Enseignant·e', 'Anne Roy'],
      [], ['Consignes / attendus', 'Concevoir une assise.\nRendre un carnet.'], [],
      ['Enseignement', 'Compétence', 'Livrable', 'Compétence opérationnelle', "Niveau d'acquisition", 'Observations'],
      ['Dessin', 'C1.1 — Utiliser les outils\nC2.3 — Présenter', 'Maquettes de recherches', 'Réaliser une maquette', '', ''],
    ]);
    expect(evaluation!.lignes.slice(-4)).toEqual([[], ['Appréciation générale'], [], []]);
    expect(evaluation!.fusions).toEqual([{ ligne: 0, colonne: 0, colonnes: 6 }]);
    expect([...evaluation!.hauteurs]).toEqual([[7, 28]]);
    expect(evaluation!.largeurs).toEqual([19, 26, 14, 26, 32, 19]);
  });

  it('adds the class grid for restitutions of an assessment with students', () => {
    const feuilles = buildXlsx(f, ctx, undefined, studentsOf(f, ctx.ecole.promos)).feuilles;
    expect(feuilles.map((x) => x.nom)).toEqual(['Évaluation', 'Grille classe', 'Compétences', 'Observations et appréciations']);
    const grille = feuilles[1]!;
    expect(grille.lignes.slice(0, 5)).toEqual([
      ['Grille classe — Mobilier: assise / table', ''], ['Semestre', 'S3'], ['Promotion', 'DNO2'],
      ['Livrables', 'Carnet de projet ; Maquettes de recherches'], [],
    ]);
    expect(grille.lignes[5]![1]).toBe('C1.1 — Utiliser les outils / C2.3 — Présenter');
    expect(grille.lignes.slice(7, 10)).toEqual([
      ['Léa Martin', 'Très bonne maîtrise', 'Fragile', 'Satisfaisant', 'Insuffisant', 'Satisfaisant'],
      ['Bo Li', '', '', '', '', ''],
      ['Zoé Roux', '', '', '', '', ''],
    ]);
    expect(grille.lignes.at(-1)).toEqual(['Échelle', 'Insuffisant', 'Fragile', 'Satisfaisant', 'Très bonne maîtrise']);
    expect(grille.largeurs).toEqual([26, 12, 12, 12, 12, 12]);
    expect(buildXlsx(f, ctx, undefined, []).feuilles).toHaveLength(2);
    // A single line without a formulation of its own keeps the referential's wording.
    expect(feuilles[2]!.lignes.slice(1).map((l) => l[2])).toEqual(['Réaliser une maquette', '(compétence opérationnelle à formuler)', 'Choisir les matériaux', 'Documenter', 'Argumenter ses choix']);
  });

  it('writes the ODS mimetype first and stored, and removes characters XML forbids', () => {
    const hostile = ficheExportee({ titre: 'Bip\u0007 <b>&\uFFFF\uD800', consignes: 'a\u0000b' });
    const classeur = buildXlsx(hostile, ctx, undefined, null);
    const ods = ecrireOds(classeur);
    expect(strFromU8(ods.subarray(30, 38))).toBe('mimetype');
    expect(ods[8]).toBe(0); // compression method: stored
    expect(strFromU8(ods.subarray(38, 84))).toBe('application/vnd.oasis.opendocument.spreadsheet');
    const contenus = [
      strFromU8(unzipSync(ods)['content.xml']!),
      strFromU8(unzipSync(ecrireXlsx(classeur))['xl/worksheets/sheet1.xml']!),
    ];
    for (const xml of contenus) {
      expect(xml).not.toMatch(/[\u0000\u0007\uFFFF\uD800]/);
      expect(xml).toContain('BIP &lt;B&gt;&amp;');
    }
  });
});

describe('class grids of the restitutions', () => {
  const texteLong = 'Concevoir et réaliser un prototype fonctionnel en tenant compte des contraintes';
  const REF = refExporte();
  REF.competences[0]!.libelle = texteLong;
  REF.competences[4]!.libelle = 'Présenter oralement une démarche de projet devant un jury professionnel';
  const f = ficheExportee({
    res: { a0: { n: { 'op:g1': 3 }, obs: { 'op:g1': 'Soigné', 'one:C2.2': 'À approfondir' }, appr: 'Très bon semestre.' } },
    ops: [{ id: 'g1', libelle: 'Réaliser une maquette à l\'échelle 1/5 avec ses assemblages démontables et ses finitions', livrables: [] }, { id: 'g2', libelle: '' }],
  });
  const c = { ...contexteExport(), REF };
  const feuilles = buildXlsx(f, c, undefined, studentsOf(f, c.ecole.promos)).feuilles;
  const grille = feuilles[1]!;

  it('name every competency of a group and shorten texts on a word', () => {
    expect(grille.lignes[5]![1]).toBe('C1.1 — Concevoir et réaliser un prototype… / C2.3 — Présenter oralement une démarche de…');
    expect(grille.lignes[6]![1]).toBe("Réaliser une maquette à l'échelle 1/5 avec ses assemblages…");
    expect(String(grille.lignes[5]![1]).length).toBeLessThanOrEqual(90);
    expect(String(grille.lignes[6]![1]).length).toBeLessThanOrEqual(70);
  });

  it('carry the observations and the appreciation of each student', () => {
    const obs = feuilles[3]!;
    expect(obs.nom).toBe('Observations et appréciations');
    expect(obs.lignes[2]!.at(-1)).toBe('Appréciation générale');
    expect(obs.lignes.slice(4)).toEqual([
      ['Léa Martin', 'Soigné', '', '', '', 'À approfondir', 'Très bon semestre.'],
      ['Bo Li', '', '', '', '', '', ''],
      ['Zoé Roux', '', '', '', '', '', ''],
    ]);
  });

  it('name the school on the grid to fill when it is set', () => {
    const ecole = { ...c.ecole, data: { ...c.ecole.data, etab: { nom: 'Lycée Jean Prouvé', uai: '', ville: '', academie: '' } } };
    const evaluation = buildXlsx(f, { ...c, ecole }, undefined, null).feuilles[0]!;
    expect(evaluation.lignes.slice(2, 5)).toEqual([['DNO2 — Carnet de projet · Maquettes de recherches — S3'], ['Établissement', 'Lycée Jean Prouvé'], ['Enseignant·e', 'Anne Roy']]);
  });
});
