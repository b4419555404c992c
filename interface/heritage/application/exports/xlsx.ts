// XLSX: a minimal SpreadsheetML package (workbook, one part per sheet, styles), strings inline.
import { strToU8, zipSync } from 'fflate';
import type { Classeur, Feuille, StyleLigne, Valeur } from './classeur';
import { couper } from './modele';
import { echapper, texteXmlPermis } from './xml';

export const TYPE_XLSX = 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet';

// A longer cell makes the whole file unreadable to the most common spreadsheet program.
const CELLULE_MAX = 32767;

const NS = 'http://schemas.openxmlformats.org/spreadsheetml/2006/main';
const NS_R = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships';
const ENTETE = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n';
const STYLE: Record<StyleLigne | 'normal', number> = { normal: 0, titre: 1, entete: 2 };

export function lettreColonne(i: number): string {
  let s = '';
  for (let n = i + 1; n > 0; n = Math.floor((n - 1) / 26)) s = String.fromCharCode(65 + ((n - 1) % 26)) + s;
  return s;
}

function cellule(ref: string, v: Valeur, style: number): string {
  const s = style ? ` s="${style}"` : '';
  if (typeof v === 'number') return `<c r="${ref}"${s}><v>${v}</v></c>`;
  const t = echapper(couper(texteXmlPermis(v), CELLULE_MAX));
  return `<c r="${ref}"${s} t="inlineStr"><is><t xml:space="preserve">${t}</t></is></c>`;
}

function feuilleXml(f: Feuille): string {
  const cols = f.largeurs
    .map((w, i) => `<col min="${i + 1}" max="${i + 1}" width="${w}" customWidth="1"/>`)
    .join('');
  const lignes = f.lignes.map((cellules, i) => {
    const style = STYLE[f.styles.get(i) ?? 'normal'];
    const h = f.hauteurs.get(i);
    const attrs = h ? ` ht="${h}" customHeight="1"` : '';
    const cs = cellules
      .map((v, j) => (v === '' ? '' : cellule(lettreColonne(j) + (i + 1), v, style)))
      .join('');
    return `<row r="${i + 1}"${attrs}>${cs}</row>`;
  });
  const fusions = f.fusions.map(
    (m) => `<mergeCell ref="${lettreColonne(m.colonne)}${m.ligne + 1}:${lettreColonne(m.colonne + m.colonnes - 1)}${m.ligne + 1}"/>`,
  );
  return (
    ENTETE +
    `<worksheet xmlns="${NS}" xmlns:r="${NS_R}">` +
    (cols ? `<cols>${cols}</cols>` : '') +
    `<sheetData>${lignes.join('')}</sheetData>` +
    (fusions.length ? `<mergeCells count="${fusions.length}">${fusions.join('')}</mergeCells>` : '') +
    '</worksheet>'
  );
}

const STYLES =
  ENTETE +
  `<styleSheet xmlns="${NS}">` +
  '<fonts count="3"><font><sz val="11"/><name val="Calibri"/></font><font><b/><sz val="11"/><name val="Calibri"/></font>' +
  '<font><b/><sz val="14"/><name val="Calibri"/></font></fonts>' +
  '<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>' +
  '<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>' +
  '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>' +
  '<cellXfs count="3">' +
  '<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0" applyAlignment="1"><alignment vertical="top" wrapText="1"/></xf>' +
  '<xf numFmtId="0" fontId="2" fillId="0" borderId="0" xfId="0" applyFont="1" applyAlignment="1"><alignment vertical="center"/></xf>' +
  '<xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1" applyAlignment="1"><alignment vertical="center" wrapText="1"/></xf>' +
  '</cellXfs><cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles></styleSheet>';

export function ecrireXlsx(classeur: Classeur): Uint8Array {
  const feuilles = classeur.feuilles;
  const fichiers: Record<string, Uint8Array> = {};
  const ajouter = (chemin: string, xml: string) => void (fichiers[chemin] = strToU8(xml));
  ajouter(
    '[Content_Types].xml',
    ENTETE +
      '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">' +
      '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>' +
      '<Default Extension="xml" ContentType="application/xml"/>' +
      '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>' +
      '<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>' +
      feuilles
        .map((_, i) => `<Override PartName="/xl/worksheets/sheet${i + 1}.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>`)
        .join('') +
      '</Types>',
  );
  ajouter(
    '_rels/.rels',
    ENTETE +
      '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">' +
      '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>' +
      '</Relationships>',
  );
  ajouter(
    'xl/workbook.xml',
    ENTETE +
      `<workbook xmlns="${NS}" xmlns:r="${NS_R}"><sheets>` +
      feuilles.map((f, i) => `<sheet name="${echapper(f.nom)}" sheetId="${i + 1}" r:id="rId${i + 1}"/>`).join('') +
      '</sheets></workbook>',
  );
  ajouter(
    'xl/_rels/workbook.xml.rels',
    ENTETE +
      '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">' +
      feuilles
        .map((_, i) => `<Relationship Id="rId${i + 1}" Type="${NS_R}/worksheet" Target="worksheets/sheet${i + 1}.xml"/>`)
        .join('') +
      `<Relationship Id="rId${feuilles.length + 1}" Type="${NS_R}/styles" Target="styles.xml"/>` +
      '</Relationships>',
  );
  ajouter('xl/styles.xml', STYLES);
  feuilles.forEach((f, i) => ajouter(`xl/worksheets/sheet${i + 1}.xml`, feuilleXml(f)));
  return zipSync(fichiers);
}
