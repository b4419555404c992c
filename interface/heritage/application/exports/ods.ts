// ODS: an OpenDocument spreadsheet package; "mimetype" comes first and stored, as readers expect.
import { strToU8, zipSync } from 'fflate';
import type { Classeur, Feuille, StyleLigne, Valeur } from './classeur';
import { echapper, ligneOdf, texteXmlPermis } from './xml';

export const TYPE_ODS = 'application/vnd.oasis.opendocument.spreadsheet';

const ENTETE = '<?xml version="1.0" encoding="UTF-8"?>\n';
const NAMESPACES =
  'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" ' +
  'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" ' +
  'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" ' +
  'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" ' +
  'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" ' +
  'office:version="1.3"';

/** A width in characters as the same length the XLSX width gives: 7 pixels a character plus 5, at 96 per inch. */
export function largeurCm(caracteres: number): string {
  return (((caracteres * 7 + 5) / 96) * 2.54).toFixed(3) + 'cm';
}

const pointsEnCm = (pt: number) => ((pt / 72) * 2.54).toFixed(3) + 'cm';

/** One paragraph per line. */
function paragraphes(s: string): string {
  return texteXmlPermis(s)
    .split('\n')
    .map((ligne) => `<text:p>${ligneOdf(ligne)}</text:p>`)
    .join('');
}

const STYLE_CELLULE: Record<StyleLigne, string> = { titre: 'ceTitre', entete: 'ceEntete' };

function cellule(v: Valeur, style: string, attrs = ''): string {
  const s = ` table:style-name="${style}"`;
  if (typeof v === 'number') return `<table:table-cell${s}${attrs} office:value-type="float" office:value="${v}"><text:p>${v}</text:p></table:table-cell>`;
  if (v === '') return `<table:table-cell${s}${attrs}/>`;
  return `<table:table-cell${s}${attrs} office:value-type="string">${paragraphes(v)}</table:table-cell>`;
}

function tableXml(f: Feuille, n: number): { xml: string; styles: string } {
  const styles: string[] = [];
  const colonnes = f.largeurs.map((w, i) => {
    const nom = `co${n}_${i}`;
    styles.push(`<style:style style:name="${nom}" style:family="table-column"><style:table-column-properties style:column-width="${largeurCm(w)}"/></style:style>`);
    return `<table:table-column table:style-name="${nom}" table:default-cell-style-name="ceNormal"/>`;
  });
  if (!colonnes.length) colonnes.push('<table:table-column table:default-cell-style-name="ceNormal"/>');
  const lignes = f.lignes.map((cellules, i) => {
    const h = f.hauteurs.get(i);
    let attrLigne = '';
    if (h) {
      const nom = `ro${n}_${i}`;
      styles.push(`<style:style style:name="${nom}" style:family="table-row"><style:table-row-properties style:row-height="${pointsEnCm(h)}" style:use-optimal-row-height="false"/></style:style>`);
      attrLigne = ` table:style-name="${nom}"`;
    }
    const style = STYLE_CELLULE[f.styles.get(i) as StyleLigne] ?? 'ceNormal';
    const parts: string[] = [];
    for (let j = 0; j < cellules.length; j++) {
      const fusion = f.fusions.find((m) => m.ligne === i && m.colonne === j);
      if (fusion && fusion.colonnes > 1) {
        parts.push(cellule(cellules[j]!, style, ` table:number-columns-spanned="${fusion.colonnes}" table:number-rows-spanned="1"`));
        parts.push(`<table:covered-table-cell table:number-columns-repeated="${fusion.colonnes - 1}"/>`);
        j += fusion.colonnes - 1;
      } else parts.push(cellule(cellules[j]!, style));
    }
    if (!parts.length) parts.push('<table:table-cell/>');
    return `<table:table-row${attrLigne}>${parts.join('')}</table:table-row>`;
  });
  return {
    xml: `<table:table table:name="${echapper(f.nom)}">${colonnes.join('')}${lignes.join('')}</table:table>`,
    styles: styles.join(''),
  };
}

export function ecrireOds(classeur: Classeur): Uint8Array {
  const tables = classeur.feuilles.map((f, n) => tableXml(f, n));
  const contenu =
    ENTETE +
    `<office:document-content ${NAMESPACES}><office:automatic-styles>` +
    '<style:style style:name="ceNormal" style:family="table-cell"><style:table-cell-properties fo:wrap-option="wrap" style:vertical-align="top"/></style:style>' +
    '<style:style style:name="ceTitre" style:family="table-cell"><style:table-cell-properties style:vertical-align="middle"/><style:text-properties fo:font-size="14pt" fo:font-weight="bold"/></style:style>' +
    '<style:style style:name="ceEntete" style:family="table-cell"><style:table-cell-properties fo:wrap-option="wrap" style:vertical-align="middle"/><style:text-properties fo:font-weight="bold"/></style:style>' +
    tables.map((t) => t.styles).join('') +
    '</office:automatic-styles><office:body><office:spreadsheet>' +
    tables.map((t) => t.xml).join('') +
    '</office:spreadsheet></office:body></office:document-content>';
  const styles = ENTETE + `<office:document-styles ${NAMESPACES}><office:styles/></office:document-styles>`;
  const manifeste =
    ENTETE +
    '<manifest:manifest xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.3">' +
    `<manifest:file-entry manifest:full-path="/" manifest:version="1.3" manifest:media-type="${TYPE_ODS}"/>` +
    '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>' +
    '<manifest:file-entry manifest:full-path="styles.xml" manifest:media-type="text/xml"/>' +
    '</manifest:manifest>';
  return zipSync({
    mimetype: [strToU8(TYPE_ODS), { level: 0 }],
    'content.xml': strToU8(contenu),
    'styles.xml': strToU8(styles),
    'META-INF/manifest.xml': strToU8(manifeste),
  });
}
