// DOCX: a WordprocessingML package written part by part.
import { strToU8, zipSync } from 'fflate';
import { AUCUNE_COMPETENCE, HAUTEUR_JAUGE, LARGEUR_FEUILLE, lignesTexte, NOTE_LECTURE, TITRE_APPRECIATION, TITRE_COMPETENCES, TITRE_CONSIGNES,
  type CelluleDoc, type DocumentTexte, type FeuilleDoc, type ImageJauge } from './document';
import { echapper } from './xml';

export const TYPE_DOCX = 'application/vnd.openxmlformats-officedocument.wordprocessingml.document';

const ENTETE = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n';
const NS_W = 'http://schemas.openxmlformats.org/wordprocessingml/2006/main';
const NS_R = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships';
const NS_WP = 'http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing';
const NS_A = 'http://schemas.openxmlformats.org/drawingml/2006/main';
const NS_PIC = 'http://schemas.openxmlformats.org/drawingml/2006/picture';
const NS_PKG = 'http://schemas.openxmlformats.org/package/2006/relationships';
const EMU_PAR_TWIP = 635;
const GRIS = '5C6472';

interface Texte { gras?: boolean; italique?: boolean; taille?: number; couleur?: string; capitales?: boolean }
interface Para extends Texte { avant?: number; apres?: number; centre?: boolean; filet?: boolean }

function run(t: string, s: Texte): string {
  const rpr =
    (s.gras ? '<w:b/>' : '') + (s.italique ? '<w:i/>' : '') + (s.capitales ? '<w:caps/>' : '') +
    (s.couleur ? `<w:color w:val="${s.couleur}"/>` : '') +
    (s.taille ? `<w:sz w:val="${s.taille * 2}"/><w:szCs w:val="${s.taille * 2}"/>` : '');
  return `<w:r>${rpr ? `<w:rPr>${rpr}</w:rPr>` : ''}<w:t xml:space="preserve">${echapper(t)}</w:t></w:r>`;
}

function pPr(s: Para): string {
  return (
    '<w:pPr>' +
    (s.filet ? `<w:pBdr><w:bottom w:val="single" w:sz="8" w:space="2" w:color="C9CED6"/></w:pBdr>` : '') +
    `<w:spacing w:before="${s.avant ?? 0}" w:after="${s.apres ?? 60}" w:line="240" w:lineRule="auto"/>` +
    (s.centre ? '<w:jc w:val="center"/>' : '') +
    '</w:pPr>'
  );
}

/** One run per text line, a line break between them. */
function paragraphe(texte: string, s: Para = {}): string {
  const runs = lignesTexte(texte).map((l, i) => (i ? '<w:r><w:br/></w:r>' : '') + (l ? run(l, s) : ''));
  return `<w:p>${pPr(s)}${runs.join('')}</w:p>`;
}

function cellule(twips: number, contenu: string, o: { fond?: string; span?: number; vAlign?: 'center' | 'bottom' } = {}): string {
  return (
    '<w:tc><w:tcPr>' +
    `<w:tcW w:w="${twips}" w:type="dxa"/>` +
    (o.span ? `<w:gridSpan w:val="${o.span}"/>` : '') +
    (o.fond ? `<w:shd w:val="clear" w:color="auto" w:fill="${o.fond}"/>` : '') +
    `<w:vAlign w:val="${o.vAlign ?? 'top'}"/>` +
    `</w:tcPr>${contenu}</w:tc>`
  );
}

const BORDURES = ['top', 'left', 'bottom', 'right', 'insideH', 'insideV'];

function table(largeurs: number[], lignes: string[]): string {
  return (
    '<w:tbl><w:tblPr><w:tblW w:w="0" w:type="auto"/><w:tblBorders>' +
    BORDURES.map((b) => `<w:${b} w:val="single" w:sz="6" w:space="0" w:color="BFC5CE"/>`).join('') +
    '</w:tblBorders><w:tblCellMar><w:top w:w="60" w:type="dxa"/><w:left w:w="80" w:type="dxa"/>' +
    '<w:bottom w:w="60" w:type="dxa"/><w:right w:w="80" w:type="dxa"/></w:tblCellMar></w:tblPr>' +
    `<w:tblGrid>${largeurs.map((w) => `<w:gridCol w:w="${w}"/>`).join('')}</w:tblGrid>` +
    lignes.join('') +
    '</w:tbl>'
  );
}

function bandeNiveaux(doc: DocumentTexte): string {
  const total = doc.bandes.reduce((s, b) => s + b.twips, 0);
  return (
    `<w:tbl><w:tblPr><w:tblW w:w="${total}" w:type="dxa"/><w:jc w:val="center"/><w:tblBorders>` +
    BORDURES.map((b) => `<w:${b} w:val="nil"/>`).join('') +
    '</w:tblBorders><w:tblLayout w:type="fixed"/><w:tblCellMar><w:left w:w="0" w:type="dxa"/><w:right w:w="0" w:type="dxa"/></w:tblCellMar></w:tblPr>' +
    `<w:tblGrid>${doc.bandes.map((b) => `<w:gridCol w:w="${b.twips}"/>`).join('')}</w:tblGrid>` +
    '<w:tr>' +
    doc.bandes.map((b) => cellule(b.twips, paragraphe(b.label, { taille: 7, couleur: GRIS, centre: true }), { vAlign: 'bottom' })).join('') +
    '</w:tr></w:tbl>' +
    // A cell ends with a paragraph; this one takes no room.
    '<w:p><w:pPr><w:spacing w:before="0" w:after="0" w:line="240" w:lineRule="auto"/><w:rPr><w:sz w:val="2"/><w:szCs w:val="2"/></w:rPr></w:pPr></w:p>'
  );
}

/** Numbers the drawings of one document from 1001. */
class Dessins {
  private suivant = 1001;
  jauge(img: ImageJauge, W: number): string {
    const id = this.suivant++;
    const cx = W * EMU_PAR_TWIP;
    const cy = HAUTEUR_JAUGE * EMU_PAR_TWIP;
    return (
      '<w:p>' + pPr({ avant: 40, apres: 40, centre: true }) + '<w:r><w:drawing>' +
      `<wp:inline distT="0" distB="0" distL="0" distR="0"><wp:extent cx="${cx}" cy="${cy}"/>` +
      `<wp:docPr id="${id}" name="Jauge ${id}"/>` +
      `<a:graphic xmlns:a="${NS_A}"><a:graphicData uri="${NS_PIC}"><pic:pic xmlns:pic="${NS_PIC}">` +
      `<pic:nvPicPr><pic:cNvPr id="0" name="${img.fichier}"/><pic:cNvPicPr/></pic:nvPicPr>` +
      `<pic:blipFill><a:blip r:embed="${img.relation}"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>` +
      `<pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="${cx}" cy="${cy}"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr>` +
      '</pic:pic></a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>'
    );
  }
}

function celluleLigne(c: CelluleDoc, twips: number, doc: DocumentTexte, dessins: Dessins): string {
  if (c.sorte === 'jauge') return cellule(twips, dessins.jauge(c.image, doc.W), { vAlign: 'center' });
  if (c.sorte === 'obs' && !c.texte) return cellule(twips, paragraphe('', { taille: 9 }) + paragraphe('', { taille: 9 }));
  return cellule(twips, paragraphe(c.texte, { taille: 9, gras: c.sorte === 'texte' && c.gras }));
}

function feuilleXml(doc: DocumentTexte, f: FeuilleDoc, dessins: Dessins): string {
  const intertitre = (t: string, avant: number, apres: number) =>
    paragraphe(t, { gras: true, taille: 10, capitales: true, couleur: GRIS, avant, apres });
  const largeurs = doc.colonnes.map((c) => c.twips);
  const entete =
    '<w:tr><w:trPr><w:tblHeader/></w:trPr>' +
    doc.colonnes
      .map((c) => {
        const niveau = c.cle === 'niv';
        const titre = paragraphe(c.titre, { gras: true, taille: 8.5, capitales: true, centre: niveau, apres: niveau ? 30 : 0 });
        return cellule(c.twips, niveau ? titre + bandeNiveaux(doc) : titre, { fond: 'EAEEF4' });
      })
      .join('') +
    '</w:tr>';
  const lignes = f.lignes.length
    ? f.lignes.map((l) => '<w:tr>' + l.map((c, i) => celluleLigne(c, largeurs[i]!, doc, dessins)).join('') + '</w:tr>')
    : ['<w:tr>' + cellule(LARGEUR_FEUILLE, paragraphe(AUCUNE_COMPETENCE, { italique: true, taille: 10 }), { span: largeurs.length }) + '</w:tr>'];
  const appreciation = f.appreciation
    ? paragraphe(f.appreciation, { taille: 10 })
    : Array.from({ length: 4 }, () => paragraphe('', { taille: 10 })).join('');
  return [
    paragraphe(f.diplome, { taille: 8.5, capitales: true, couleur: GRIS, apres: 20 }),
    paragraphe(f.titre, { gras: true, taille: 16, apres: 40 }),
    paragraphe(f.contexte, { taille: 10, couleur: '1F4D8F', apres: 40, filet: true }),
    f.enseignant ? paragraphe(f.enseignant, { taille: 10, apres: 120 }) : '',
    f.consignes ? intertitre(TITRE_CONSIGNES, 120, 30) + paragraphe(f.consignes, { taille: 10, apres: 120 }) : '',
    intertitre(TITRE_COMPETENCES, 120, 20),
    paragraphe(NOTE_LECTURE, { italique: true, taille: 8.5, couleur: GRIS, apres: 60 }),
    table(largeurs, [entete, ...lignes]),
    intertitre(TITRE_APPRECIATION, 200, 40),
    table([LARGEUR_FEUILLE], ['<w:tr>' + cellule(LARGEUR_FEUILLE, appreciation) + '</w:tr>']),
  ].join('');
}

const STYLES =
  ENTETE +
  `<w:styles xmlns:w="${NS_W}"><w:docDefaults><w:rPrDefault><w:rPr>` +
  '<w:rFonts w:ascii="Calibri" w:hAnsi="Calibri" w:cs="Calibri"/><w:sz w:val="20"/><w:szCs w:val="20"/><w:lang w:val="fr-FR"/>' +
  '</w:rPr></w:rPrDefault><w:pPrDefault><w:pPr><w:spacing w:after="80" w:line="252" w:lineRule="auto"/></w:pPr></w:pPrDefault></w:docDefaults>' +
  '<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/><w:qFormat/></w:style></w:styles>';

export function ecrireDocx(doc: DocumentTexte): Uint8Array {
  const dessins = new Dessins();
  const corps = doc.feuilles.map((f) => feuilleXml(doc, f, dessins)).join('<w:p><w:r><w:br w:type="page"/></w:r></w:p>');
  const document =
    ENTETE +
    `<w:document xmlns:w="${NS_W}" xmlns:r="${NS_R}" xmlns:wp="${NS_WP}"><w:body>` +
    corps +
    '<w:sectPr><w:pgSz w:w="11906" w:h="16838"/>' +
    '<w:pgMar w:top="680" w:right="680" w:bottom="680" w:left="680" w:header="340" w:footer="340" w:gutter="0"/></w:sectPr>' +
    '</w:body></w:document>';
  const fichiers: Record<string, Uint8Array> = {
    '[Content_Types].xml': strToU8(
      ENTETE +
        '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">' +
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>' +
        '<Default Extension="xml" ContentType="application/xml"/>' +
        '<Default Extension="png" ContentType="image/png"/>' +
        '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>' +
        '<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>' +
        '</Types>',
    ),
    '_rels/.rels': strToU8(
      ENTETE +
        `<Relationships xmlns="${NS_PKG}">` +
        `<Relationship Id="rId1" Type="${NS_R}/officeDocument" Target="word/document.xml"/></Relationships>`,
    ),
    'word/document.xml': strToU8(document),
    'word/styles.xml': strToU8(STYLES),
    'word/_rels/document.xml.rels': strToU8(
      ENTETE +
        `<Relationships xmlns="${NS_PKG}">` +
        `<Relationship Id="rId1" Type="${NS_R}/styles" Target="styles.xml"/>` +
        doc.images.map((i) => `<Relationship Id="${i.relation}" Type="${NS_R}/image" Target="media/${i.fichier}"/>`).join('') +
        '</Relationships>',
    ),
  };
  for (const i of doc.images) fichiers['word/media/' + i.fichier] = i.octets;
  return zipSync(fichiers);
}
