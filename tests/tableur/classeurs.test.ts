// @vitest-environment jsdom
// The workbooks written by ORVEL, opened by LibreOffice headless and read back as flat ODS: every
// sheet, the merged title, the column widths, the header height and every cell must survive.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { buildXlsx, type Classeur } from '../../interface/heritage/application/exports/classeur';
import { contexteExport, ficheExportee } from '../../interface/heritage/application/exports/fixtures/evaluation-exportee';
import { ecrireOds, largeurCm } from '../../interface/heritage/application/exports/ods';
import { ecrireXlsx } from '../../interface/heritage/application/exports/xlsx';
import { studentsOf } from '../../interface/heritage/application/evaluations/eleves';

const NS_TABLE = 'urn:oasis:names:tc:opendocument:xmlns:table:1.0';
const NS_TEXT = 'urn:oasis:names:tc:opendocument:xmlns:text:1.0';
const NS_STYLE = 'urn:oasis:names:tc:opendocument:xmlns:style:1.0';

const ctx = contexteExport();
const base = ficheExportee();
const fiche = ficheExportee({
  consignes: 'Concevoir  une assise.\nRendre un carnet.',
  res: { ...base.res, a0: { ...base.res.a0, obs: { 'op:g1': 'Soigné' }, appr: 'Très bon semestre.\nContinue.' } },
});
const restitutions = buildXlsx(fiche, ctx, undefined, studentsOf(fiche, ctx.ecole.promos));
const hostile = buildXlsx(ficheExportee({ titre: 'Bip\u0007 <b>&\uFFFF\uDC00 fin', consignes: 'a\u0001b' }), ctx, undefined, null);

let dossier: string;
const lus = new Map<string, Document>();

beforeAll(() => {
  dossier = mkdtempSync(join(tmpdir(), 'orvel-tableur-'));
  const fichiers: [string, Classeur, (c: Classeur) => Uint8Array][] = [
    ['restitutions-xlsx.xlsx', restitutions, ecrireXlsx],
    ['restitutions-ods.ods', restitutions, ecrireOds],
    ['hostile-xlsx.xlsx', hostile, ecrireXlsx],
    ['hostile-ods.ods', hostile, ecrireOds],
  ];
  for (const [nom, classeur, ecrire] of fichiers) writeFileSync(join(dossier, nom), ecrire(classeur));
  // Its own profile, so that a running LibreOffice or another test run does not interfere.
  execFileSync(
    'soffice',
    [`-env:UserInstallation=file://${join(dossier, 'profil')}`, '--headless', '--norestore', '--convert-to', 'fods',
      '--outdir', join(dossier, 'lu'), ...fichiers.map(([nom]) => join(dossier, nom))],
    { stdio: 'pipe', timeout: 110_000 },
  );
  for (const [nom] of fichiers) {
    const base = nom.replace(/\.\w+$/, '');
    lus.set(base, new DOMParser().parseFromString(readFileSync(join(dossier, 'lu', base + '.fods'), 'utf8'), 'application/xml'));
  }
});

afterAll(() => rmSync(dossier, { recursive: true, force: true }));

interface TableLue { nom: string; lignes: string[][]; fusion: string | null; largeurs: string[]; hauteurs: (string | null)[] }

function texteCellule(c: Element): string {
  return [...c.getElementsByTagNameNS(NS_TEXT, 'p')]
    .map((p) => {
      let t = '';
      for (const n of p.childNodes) {
        if (n.nodeType === 3) t += n.textContent;
        else if ((n as Element).localName === 's') t += ' '.repeat(Number((n as Element).getAttributeNS(NS_TEXT, 'c') ?? 1) || 1);
        else if ((n as Element).localName === 'tab') t += '\t';
        else t += n.textContent;
      }
      return t;
    })
    .join('\n');
}

function lire(doc: Document): TableLue[] {
  const styles = new Map<string, Element>();
  for (const s of doc.getElementsByTagNameNS(NS_STYLE, 'style')) styles.set(s.getAttributeNS(NS_STYLE, 'name')!, s);
  const propriete = (nomStyle: string | null, balise: string, attribut: string) => {
    const s = nomStyle ? styles.get(nomStyle) : undefined;
    return s?.getElementsByTagNameNS(NS_STYLE, balise)[0]?.getAttributeNS(NS_STYLE, attribut) ?? null;
  };
  return [...doc.getElementsByTagNameNS(NS_TABLE, 'table')].map((t) => {
    const largeurs: string[] = [];
    for (const c of t.getElementsByTagNameNS(NS_TABLE, 'table-column')) {
      const n = Number(c.getAttributeNS(NS_TABLE, 'number-columns-repeated') ?? 1);
      const w = propriete(c.getAttributeNS(NS_TABLE, 'style-name'), 'table-column-properties', 'column-width') ?? '';
      for (let i = 0; i < Math.min(n, 20); i++) largeurs.push(w);
    }
    const lignes: string[][] = [];
    const hauteurs: (string | null)[] = [];
    for (const r of t.getElementsByTagNameNS(NS_TABLE, 'table-row')) {
      const repetee = Number(r.getAttributeNS(NS_TABLE, 'number-rows-repeated') ?? 1);
      const cellules: string[] = [];
      for (const c of r.children) {
        const n = Number(c.getAttributeNS(NS_TABLE, 'number-columns-repeated') ?? 1);
        for (let i = 0; i < Math.min(n, 50); i++) cellules.push(c.localName === 'covered-table-cell' ? '' : texteCellule(c));
      }
      while (cellules.length && cellules.at(-1) === '') cellules.pop();
      const h = propriete(r.getAttributeNS(NS_TABLE, 'style-name'), 'table-row-properties', 'row-height');
      for (let i = 0; i < Math.min(repetee, 5); i++) {
        lignes.push(cellules);
        hauteurs.push(h);
      }
    }
    while (lignes.length && lignes.at(-1)!.length === 0) lignes.pop();
    const premiere = t.getElementsByTagNameNS(NS_TABLE, 'table-cell')[0];
    return { nom: t.getAttributeNS(NS_TABLE, 'name')!, lignes, fusion: premiere?.getAttributeNS(NS_TABLE, 'number-columns-spanned') ?? null, largeurs, hauteurs };
  });
}

const enCm = (longueur: string): number => {
  const m = /^([\d.]+)(cm|mm|in|pt)$/.exec(longueur);
  if (!m) return NaN;
  return Number(m[1]) * { cm: 1, mm: 0.1, in: 2.54, pt: 2.54 / 72 }[m[2] as 'cm']!;
};

// Trailing empty cells and rows are not kept by a spreadsheet.
const attendues = (lignes: (string | number)[][]) => {
  const l = lignes.map((r) => {
    const c = r.map(String);
    while (c.length && c.at(-1) === '') c.pop();
    return c;
  });
  while (l.length && l.at(-1)!.length === 0) l.pop();
  return l;
};

describe.each(['xlsx', 'ods'])('a workbook written as %s and opened by LibreOffice', (format) => {
  it('keeps its sheets, merged title, widths, header height and every cell', () => {
    const tables = lire(lus.get('restitutions-' + format)!);
    expect(tables.map((t) => t.nom)).toEqual(['Évaluation', 'Grille classe', 'Compétences', 'Observations et appréciations']);
    restitutions.feuilles.forEach((feuille, i) => expect(tables[i]!.lignes).toEqual(attendues(feuille.lignes)));

    const [evaluation, grille] = tables as [TableLue, TableLue];
    expect(evaluation.fusion).toBe('6');
    // Widths in characters: proportional to the characters asked for (LibreOffice measures an XLSX
    // character with its own default font), and exactly the length written into an ODS file.
    const parCaractere = (t: TableLue, largeurs: number[]) => largeurs.map((w, i) => enCm(t.largeurs[i]!) / w);
    for (const [t, largeurs] of [[evaluation, restitutions.feuilles[0]!.largeurs], [grille, restitutions.feuilles[1]!.largeurs]] as const) {
      const cm = parCaractere(t, largeurs);
      for (const x of cm) expect(Math.abs(x / cm[0]! - 1)).toBeLessThan(0.06);
      if (format === 'ods') largeurs.forEach((w, i) => expect(enCm(t.largeurs[i]!)).toBeCloseTo(enCm(largeurCm(w)), 2));
    }
    const entete = evaluation.lignes.findIndex((l) => l[0] === 'Enseignement');
    expect(enCm(evaluation.hauteurs[entete]!)).toBeCloseTo((28 / 72) * 2.54, 1);
  });

  it('opens with the characters XML forbids removed from a title and instructions', () => {
    const [evaluation] = lire(lus.get('hostile-' + format)!);
    expect(evaluation!.lignes[0]).toEqual(['BIP <B>& FIN']);
    expect(evaluation!.lignes[5]).toEqual(['Consignes / attendus', 'ab']);
  });
});
