// @vitest-environment jsdom
// The word-processing documents written by ORVEL, opened by LibreOffice headless: converted to PDF
// (pages, texts and images as printed) and read back as flat ODT (every table cell, and in every
// gauge cell the very image written). The first page of each is kept as a picture to look at.
import { execFileSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { documentTexte, type DocumentTexte } from '../../interface/heritage/application/exports/document';
import { ecrireDocx } from '../../interface/heritage/application/exports/docx';
import { contexteExport, ficheExportee } from '../../interface/heritage/application/exports/fixtures/evaluation-exportee';
import { ecrireOdt } from '../../interface/heritage/application/exports/odt';
import { studentsOf } from '../../interface/heritage/application/evaluations/eleves';

const NS_TABLE = 'urn:oasis:names:tc:opendocument:xmlns:table:1.0';
const NS_TEXT = 'urn:oasis:names:tc:opendocument:xmlns:text:1.0';
const NS_DRAW = 'urn:oasis:names:tc:opendocument:xmlns:drawing:1.0';
const NS_OFFICE = 'urn:oasis:names:tc:opendocument:xmlns:office:1.0';
const artefacts = join(import.meta.dirname, 'artefacts');

const ctx = contexteExport();
const base = ficheExportee();
const fiche = ficheExportee({
  res: { ...base.res, a0: { ...base.res.a0, obs: { 'op:g1': 'Très propre', 'one:C2.2': 'Bien argumenté' }, appr: 'Bon travail.\nContinue ainsi.' } },
});
const documents: Record<string, DocumentTexte> = {
  restitutions: documentTexte(fiche, ctx, undefined, studentsOf(fiche, ctx.ecole.promos)),
  vierge: documentTexte(ficheExportee({ titre: 'Bip\u0007 <b>&\uFFFF fin', consignes: 'a\u0001b\rc' }), ctx, undefined, null),
};
const ecrivains = { docx: ecrireDocx, odt: ecrireOdt };

let dossier: string;
const commande = (programme: string, args: string[]) => execFileSync(programme, args, { stdio: 'pipe', timeout: 110_000, encoding: 'utf8' });

beforeAll(() => {
  dossier = mkdtempSync(join(tmpdir(), 'orvel-documents-'));
  const fichiers: string[] = [];
  for (const [nom, doc] of Object.entries(documents)) {
    for (const [format, ecrire] of Object.entries(ecrivains)) {
      const chemin = join(dossier, `${nom}-${format}.${format}`);
      writeFileSync(chemin, ecrire(doc));
      fichiers.push(chemin);
    }
  }
  // Its own profile, so that a running LibreOffice or another test run does not interfere.
  const soffice = (vers: string) =>
    commande('soffice', [`-env:UserInstallation=file://${join(dossier, 'profil')}`, '--headless', '--norestore', '--convert-to', vers, '--outdir', join(dossier, 'lu'), ...fichiers]);
  soffice('pdf');
  soffice('fodt');
  mkdirSync(artefacts, { recursive: true });
  for (const format of Object.keys(ecrivains)) {
    commande('pdftoppm', ['-png', '-r', '80', '-f', '1', '-l', '1', '-singlefile', join(dossier, 'lu', `restitutions-${format}.pdf`), join(dossier, 'page')]);
    copyFileSync(join(dossier, 'page.png'), join(artefacts, `restitutions-${format}.png`));
  }
});

afterAll(() => rmSync(dossier, { recursive: true, force: true }));

const lu = (nom: string, ext: string) => join(dossier, 'lu', `${nom}.${ext}`);

function texteParagraphe(n: Node): string {
  let t = '';
  for (const c of n.childNodes) {
    if (c.nodeType === 3) t += c.textContent;
    else if ((c as Element).localName === 'line-break') t += '\n';
    else if ((c as Element).localName === 's') t += ' '.repeat(Number((c as Element).getAttributeNS(NS_TEXT, 'c') ?? 1) || 1);
    else if ((c as Element).localName === 'tab') t += '\t';
    else if ((c as Element).localName !== 'frame') t += texteParagraphe(c);
  }
  return t;
}

/** A cell as read: the text of its own paragraphs, and the bytes of the images it shows. */
interface CelluleLue { texte: string; images: string[] }
const base64 = (o: Uint8Array) => Buffer.from(o).toString('base64');

/** The nearest enclosing element of that name. */
function ancetre(e: Element, nom: string): Element | null {
  for (let p = e.parentElement; p; p = p.parentElement) if (p.localName === nom) return p;
  return null;
}

/** The tables of the body (not those nested in a cell), as rows of cells. */
function tablesPrincipales(chemin: string): CelluleLue[][][] {
  const doc = new DOMParser().parseFromString(readFileSync(chemin, 'utf8'), 'application/xml');
  const tables = [...doc.getElementsByTagNameNS(NS_TABLE, 'table')].filter((t) => !ancetre(t, 'table-cell'));
  return tables.map((t) =>
    [...t.getElementsByTagNameNS(NS_TABLE, 'table-row')]
      .filter((r) => ancetre(r, 'table') === t)
      .map((r) =>
        [...r.children]
          .filter((c) => c.localName === 'table-cell')
          .map((c) => ({
            texte: [...c.children].filter((p) => p.localName === 'p').map(texteParagraphe).join('\n').trim(),
            images: [...c.getElementsByTagNameNS(NS_DRAW, 'image')].map((i) => (i.getElementsByTagNameNS(NS_OFFICE, 'binary-data')[0]?.textContent ?? '').replace(/\s/g, '')),
          })),
      ),
  );
}

describe.each(Object.keys(ecrivains))('restitutions written as %s and opened by LibreOffice', (format) => {
  const doc = documents.restitutions!;

  it('print one page per student with every text and every gauge image', () => {
    expect(commande('pdfinfo', [lu(`restitutions-${format}`, 'pdf')])).toMatch(/^Pages:\s+3$/m);
    // One image per gauge drawn (with its transparency mask): five lines on three sheets.
    const images = commande('pdfimages', ['-list', lu(`restitutions-${format}`, 'pdf')]).split('\n').slice(2).map((l) => l.trim().split(/\s+/));
    expect(images.filter((l) => l[2] === 'image').map((l) => Number(l[0]))).toEqual([1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3]);
    const texte = commande('pdftotext', ['-layout', lu(`restitutions-${format}`, 'pdf'), '-']).replace(/\s+/g, ' ');
    for (const attendu of [
      'Mobilier: assise / table', 'DNO2 — Carnet de projet · Maquettes de recherches — S3', 'Élève : Léa Martin', 'Élève : Bo Li', 'Élève : Zoé Roux',
      'Très propre', 'Bon travail. Continue ainsi.', "griser la jauge de gauche à droite", 'Satisfaisant',
    ]) expect(texte).toContain(attendu);
  });

  it('keep every table cell, and in each gauge cell the image written for that line', () => {
    const tables = tablesPrincipales(lu(`restitutions-${format}`, 'fodt'));
    // Per sheet: the competency table, then the appreciation box.
    expect(tables).toHaveLength(6);
    doc.feuilles.forEach((feuille, k) => {
      const [entete, ...lignes] = tables[2 * k]!;
      expect(entete!.map((c) => c.texte.split('\n')[0])).toEqual(doc.colonnes.map((c) => c.titre));
      expect(lignes.map((l) => l.map((c) => c.texte))).toEqual(feuille.lignes.map((l) => l.map((c) => (c.sorte === 'jauge' ? '' : c.texte))));
      expect(lignes.map((l) => l.flatMap((c) => c.images))).toEqual(
        feuille.lignes.map((l) => l.flatMap((c) => (c.sorte === 'jauge' ? [base64(c.image.octets)] : []))),
      );
      expect(tables[2 * k + 1]).toEqual([[{ texte: feuille.appreciation, images: [] }]]);
    });
  });
});

describe.each(Object.keys(ecrivains))('a blank grid written as %s', (format) => {
  it('opens with the characters XML forbids removed, empty gauges and room to write', () => {
    const texte = commande('pdftotext', [lu(`vierge-${format}`, 'pdf'), '-']);
    expect(texte).toContain('Bip <b>& fin');
    expect(texte).toMatch(/ab\s+c/);
    const [competences] = tablesPrincipales(lu(`vierge-${format}`, 'fodt'));
    const vide = base64(documents.vierge!.images[0]!.octets);
    expect(documents.vierge!.images).toHaveLength(1);
    expect(competences!.slice(1).map((l) => l.flatMap((c) => c.images))).toEqual(Array(5).fill([vide]));
  });
});
