// ODT: an OpenDocument text package; "mimetype" comes first and stored, as readers expect.
import { strToU8, zipSync } from 'fflate';
import { AUCUNE_COMPETENCE, HAUTEUR_JAUGE, LARGEUR_FEUILLE, lignesTexte, NOTE_LECTURE, TITRE_APPRECIATION, TITRE_COMPETENCES, TITRE_CONSIGNES,
  type CelluleDoc, type DocumentTexte, type FeuilleDoc } from './document';
import { echapper, ligneOdf, texteXmlPermis } from './xml';

export const TYPE_ODT = 'application/vnd.oasis.opendocument.text';

const ENTETE = '<?xml version="1.0" encoding="UTF-8"?>\n';
const NS = 'urn:oasis:names:tc:opendocument:xmlns:';
const NAMESPACES =
  `xmlns:office="${NS}office:1.0" xmlns:style="${NS}style:1.0" xmlns:text="${NS}text:1.0" xmlns:table="${NS}table:1.0" ` +
  `xmlns:draw="${NS}drawing:1.0" xmlns:fo="${NS}xsl-fo-compatible:1.0" xmlns:svg="${NS}svg-compatible:1.0" ` +
  'xmlns:xlink="http://www.w3.org/1999/xlink" office:version="1.3"';

const cm = (twips: number) => (twips / 567).toFixed(3) + 'cm';

function paragraphe(texte: string, style = 'P'): string {
  const corps = lignesTexte(texteXmlPermis(texte)).map(ligneOdf).join('<text:line-break/>');
  return `<text:p text:style-name="${style}">${corps}</text:p>`;
}

const styleP = (nom: string, para: string, texte: string) =>
  `<style:style style:name="${nom}" style:family="paragraph">` +
  (para ? `<style:paragraph-properties ${para}/>` : '') +
  (texte ? `<style:text-properties ${texte}/>` : '') +
  '</style:style>';
const MARGES = 'fo:margin-top="0cm" fo:margin-bottom="0.05cm"';
const GRAS = 'fo:font-weight="bold"';
const GRIS = 'fo:color="#5C6472"';
const CAPITALES = 'fo:text-transform="uppercase"';
const BORDURE = 'fo:padding="0.08cm" fo:border="0.5pt solid #BFC5CE"';
const styleCellule = (nom: string, props: string) =>
  `<style:style style:name="${nom}" style:family="table-cell"><style:table-cell-properties ${props}/></style:style>`;

const STYLES_AUTOMATIQUES =
  styleP('P', MARGES, 'fo:font-size="10pt"') +
  styleP('P9', MARGES, 'fo:font-size="9pt"') +
  styleP('Pb', MARGES, `fo:font-size="9pt" ${GRAS}`) +
  styleP('Pk', MARGES, `fo:font-size="8pt" ${GRAS} ${GRIS} ${CAPITALES}`) +
  styleP('Ph', 'fo:margin-top="0.05cm" fo:margin-bottom="0.1cm"', `fo:font-size="16pt" ${GRAS}`) +
  styleP('Pa', 'fo:margin-top="0cm" fo:margin-bottom="0.25cm" fo:border-bottom="0.5pt solid #C9CED6" fo:padding-bottom="0.05cm"', 'fo:font-size="10pt" fo:color="#1F4D8F"') +
  styleP('Ps', 'fo:margin-top="0.3cm" fo:margin-bottom="0.05cm"', `fo:font-size="10pt" ${GRAS} ${GRIS} ${CAPITALES}`) +
  styleP('Pi', 'fo:margin-top="0cm" fo:margin-bottom="0.1cm"', `fo:font-size="8.5pt" fo:font-style="italic" ${GRIS}`) +
  styleP('PhT', MARGES, `fo:font-size="8.5pt" ${GRAS} ${CAPITALES}`) +
  styleP('PhC', 'fo:text-align="center" fo:margin-top="0cm" fo:margin-bottom="0.05cm"', `fo:font-size="8.5pt" ${GRAS} ${CAPITALES}`) +
  styleP('Pc', 'fo:text-align="center" fo:margin="0cm"', '') +
  styleP('Pg', 'fo:text-align="center" fo:margin="0cm"', `fo:font-size="7pt" ${GRIS}`) +
  styleP('PB', 'fo:break-before="page"', '') +
  styleCellule('Cell', `${BORDURE} style:vertical-align="top"`) +
  styleCellule('CellH', `${BORDURE} fo:background-color="#EAEEF4" style:vertical-align="top"`) +
  styleCellule('CellM', `${BORDURE} style:vertical-align="middle"`) +
  styleCellule('CellN', 'fo:padding="0cm" fo:border="none" style:vertical-align="bottom"');

/** Tables and gauge frames of one document share one counter; each table brings its own styles. */
class Compteur {
  private n = 0;
  readonly styles: string[] = [];
  suivant(): number {
    return ++this.n;
  }
  /** A table numbered before what it holds, in the order a reader meets them. */
  table(largeurs: number[], alignement: 'left' | 'center', rangees: () => string): string {
    const n = this.suivant();
    const contenu = rangees();
    const total = largeurs.reduce((a, b) => a + b, 0);
    this.styles.push(
      `<style:style style:name="T${n}" style:family="table"><style:table-properties style:width="${cm(total)}" table:align="${alignement}" fo:margin-top="0cm" fo:margin-bottom="0cm"/></style:style>` +
        largeurs.map((w, i) => `<style:style style:name="T${n}C${i + 1}" style:family="table-column"><style:table-column-properties style:column-width="${cm(w)}"/></style:style>`).join(''),
    );
    return (
      `<table:table table:name="Tableau${n}" table:style-name="T${n}">` +
      largeurs.map((_, i) => `<table:table-column table:style-name="T${n}C${i + 1}"/>`).join('') +
      contenu +
      '</table:table>'
    );
  }
}

const cellule = (contenu: string, style = 'Cell', attrs = '') =>
  `<table:table-cell table:style-name="${style}" office:value-type="string"${attrs}>${contenu || '<text:p/>'}</table:table-cell>`;

function celluleLigne(c: CelluleDoc, doc: DocumentTexte, compteur: Compteur): string {
  if (c.sorte === 'jauge') {
    const n = compteur.suivant();
    return cellule(
      `<text:p text:style-name="Pc"><draw:frame draw:name="j${n}" text:anchor-type="as-char" svg:width="${cm(doc.W)}" svg:height="${cm(HAUTEUR_JAUGE)}" draw:z-index="0">` +
        `<draw:image xlink:href="Pictures/${c.image.fichier}" xlink:type="simple" xlink:show="embed" xlink:actuate="onLoad"/></draw:frame></text:p>`,
      'CellM',
    );
  }
  if (c.sorte === 'obs') return cellule(c.texte ? paragraphe(c.texte, 'P9') : '<text:p text:style-name="P9"/>');
  return cellule(paragraphe(c.texte, c.gras ? 'Pb' : 'P9'));
}

function feuilleXml(doc: DocumentTexte, f: FeuilleDoc, compteur: Compteur): string {
  const largeurs = doc.colonnes.map((c) => c.twips);
  const entete = () =>
    '<table:table-header-rows><table:table-row>' +
    doc.colonnes
      .map((c) => {
        if (c.cle !== 'niv') return cellule(paragraphe(c.titre, 'PhT'), 'CellH');
        const bande = compteur.table(
          doc.bandes.map((b) => b.twips),
          'center',
          () => '<table:table-row>' + doc.bandes.map((b) => cellule(paragraphe(b.label, 'Pg'), 'CellN')).join('') + '</table:table-row>',
        );
        return cellule(paragraphe(c.titre, 'PhC') + bande, 'CellH');
      })
      .join('') +
    '</table:table-row></table:table-header-rows>';
  const lignes = () =>
    f.lignes.length
      ? f.lignes.map((l) => '<table:table-row>' + l.map((c) => celluleLigne(c, doc, compteur)).join('') + '</table:table-row>').join('')
      : '<table:table-row>' +
        cellule(paragraphe(AUCUNE_COMPETENCE, 'Pi'), 'Cell', ` table:number-columns-spanned="${largeurs.length}"`) +
        '<table:covered-table-cell/>'.repeat(largeurs.length - 1) +
        '</table:table-row>';
  const tableCompetences = compteur.table(largeurs, 'left', () => entete() + lignes());
  const appreciation = f.appreciation ? paragraphe(f.appreciation) : paragraphe('').repeat(4);
  return [
    paragraphe(f.diplome, 'Pk'),
    paragraphe(f.titre, 'Ph'),
    paragraphe(f.contexte, 'Pa'),
    f.enseignant ? paragraphe(f.enseignant) : '',
    f.consignes ? paragraphe(TITRE_CONSIGNES, 'Ps') + paragraphe(f.consignes) : '',
    paragraphe(TITRE_COMPETENCES, 'Ps'),
    paragraphe(NOTE_LECTURE, 'Pi'),
    tableCompetences,
    paragraphe(TITRE_APPRECIATION, 'Ps'),
    compteur.table([LARGEUR_FEUILLE], 'left', () => '<table:table-row>' + cellule(appreciation) + '</table:table-row>'),
  ].join('');
}

export function ecrireOdt(doc: DocumentTexte): Uint8Array {
  const compteur = new Compteur();
  const corps = doc.feuilles.map((f) => feuilleXml(doc, f, compteur)).join('<text:p text:style-name="PB"/>');
  const contenu =
    ENTETE +
    `<office:document-content ${NAMESPACES}><office:automatic-styles>` +
    STYLES_AUTOMATIQUES +
    compteur.styles.join('') +
    `</office:automatic-styles><office:body><office:text>${corps}</office:text></office:body></office:document-content>`;
  const styles =
    ENTETE +
    `<office:document-styles ${NAMESPACES}><office:styles><style:default-style style:family="paragraph">` +
    '<style:text-properties style:font-name="Calibri" fo:font-family="Calibri, Carlito, sans-serif" fo:font-size="10pt" fo:language="fr" fo:country="FR"/>' +
    '</style:default-style></office:styles><office:automatic-styles><style:page-layout style:name="pm1">' +
    '<style:page-layout-properties fo:page-width="21cm" fo:page-height="29.7cm" style:print-orientation="portrait" ' +
    'fo:margin-top="1.2cm" fo:margin-bottom="1.2cm" fo:margin-left="1.2cm" fo:margin-right="1.2cm"/>' +
    '</style:page-layout></office:automatic-styles><office:master-styles><style:master-page style:name="Standard" style:page-layout-name="pm1"/>' +
    '</office:master-styles></office:document-styles>';
  const manifeste =
    ENTETE +
    `<manifest:manifest xmlns:manifest="${NS}manifest:1.0" manifest:version="1.3">` +
    `<manifest:file-entry manifest:full-path="/" manifest:version="1.3" manifest:media-type="${TYPE_ODT}"/>` +
    '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>' +
    '<manifest:file-entry manifest:full-path="styles.xml" manifest:media-type="text/xml"/>' +
    doc.images.map((i) => `<manifest:file-entry manifest:full-path="Pictures/${echapper(i.fichier)}" manifest:media-type="image/png"/>`).join('') +
    '</manifest:manifest>';
  const fichiers: Parameters<typeof zipSync>[0] = {
    mimetype: [strToU8(TYPE_ODT), { level: 0 }],
    'content.xml': strToU8(contenu),
    'styles.xml': strToU8(styles),
    'META-INF/manifest.xml': strToU8(manifeste),
  };
  for (const i of doc.images) fichiers['Pictures/' + i.fichier] = i.octets;
  return zipSync(fichiers);
}
