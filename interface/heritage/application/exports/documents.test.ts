// @vitest-environment jsdom
import { strFromU8, unzipSync } from 'fflate';
import { describe, expect, it } from 'vitest';
import { studentsOf } from '../evaluations/eleves';
import { bandesNiveaux, documentTexte, type DocumentTexte } from './document';
import { ecrireDocx } from './docx';
import { contexteExport, ficheExportee } from './fixtures/evaluation-exportee';
import { ecrireOdt } from './odt';

const ctx = contexteExport();
const f = ficheExportee();
const eleves = studentsOf(f, ctx.ecole.promos);
const restitutions = documentTexte(f, ctx, undefined, eleves);
const vierge = documentTexte(f, ctx, undefined, null);
// Every line carrying the same deliverables: the five usual columns.
const memesLivrables = ficheExportee({
  livrables: ['Carnet de projet'],
  items: ficheExportee().items.map((i) => ({ ...i, livrables: ['Carnet de projet'] })),
  ops: ficheExportee().ops.map((g) => ({ ...g, livrables: ['Carnet de projet'] })),
});

const xml = (s: string) => {
  const doc = new DOMParser().parseFromString(s, 'application/xml');
  expect(doc.getElementsByTagName('parsererror')).toHaveLength(0);
  return doc;
};
const parties = (octets: Uint8Array) => {
  const z = unzipSync(octets);
  return { noms: Object.keys(z), texte: (n: string) => strFromU8(z[n]!), octets: (n: string) => z[n]! };
};
const compter = (s: string, motif: RegExp) => (s.match(motif) ?? []).length;

describe('the sheets of a word-processing export', () => {
  it('size the columns, the gauges and the level-label strip from the relative widths', () => {
    const usuel = documentTexte(memesLivrables, ctx, undefined, null);
    expect([usuel.colonnes.map((c) => c.twips), usuel.W]).toEqual([[1594, 2250, 2250, 2813, 1594], 2613]);
    expect(usuel.bandes.map((b) => b.twips)).toEqual([392, 915, 915, 392]);
    expect(bandesNiveaux(['Non', 'Oui'], 2613).map((b) => b.twips)).toEqual([1307, 1307]);
    expect(bandesNiveaux(['a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p', 'q', 'r', 's', 't'], 600)[0]!.twips).toBe(80);
    expect(restitutions.colonnes.map((c) => c.twips)).toEqual([1440, 2032, 1016, 2032, 2540, 1440]);
  });

  it('give each student a sheet, sharing one image per distinct position in order of first use', () => {
    expect(restitutions.feuilles.map((x) => x.enseignant)).toEqual(eleves.map((e) => 'Enseignant·e : Anne Roy · Élève : ' + e.nom));
    const images = (d: DocumentTexte) => d.feuilles.map((x) => x.lignes.map((l) => l.find((c) => c.sorte === 'jauge')!).map((c) => c.sorte === 'jauge' && c.image.fichier));
    // Léa: 100, 40, 68, 0, 68; Bo ("Non rendu") and Zoé: nothing entered.
    expect(images(restitutions)).toEqual([
      ['g1.png', 'g2.png', 'g3.png', 'g4.png', 'g3.png'],
      Array(5).fill('g5.png'),
      Array(5).fill('g5.png'),
    ]);
    expect(restitutions.images.map((i) => i.relation)).toEqual(['rIdG1', 'rIdG2', 'rIdG3', 'rIdG4', 'rIdG5']);
    expect([vierge.feuilles.length, vierge.images.length, vierge.feuilles[0]!.enseignant]).toEqual([1, 1, 'Enseignant·e : Anne Roy']);
    // Restitutions of an assessment without students still give the sheet to fill.
    expect(documentTexte(f, ctx, undefined, []).feuilles).toHaveLength(1);
  });
});

describe('DOCX', () => {
  const docx = parties(ecrireDocx(restitutions));

  it('holds the parts, the styles and one image relation per gauge image', () => {
    expect(docx.noms).toEqual([
      '[Content_Types].xml', '_rels/.rels', 'word/document.xml', 'word/styles.xml', 'word/_rels/document.xml.rels',
      'word/media/g1.png', 'word/media/g2.png', 'word/media/g3.png', 'word/media/g4.png', 'word/media/g5.png',
    ]);
    for (const n of docx.noms.filter((x) => !x.endsWith('.png'))) {
      expect(docx.texte(n)).toMatch(/^<\?xml version="1\.0" encoding="UTF-8" standalone="yes"\?>/);
      xml(docx.texte(n));
    }
    const rels = xml(docx.texte('word/_rels/document.xml.rels'));
    expect([...rels.getElementsByTagName('Relationship')].map((r) => [r.getAttribute('Id'), r.getAttribute('Target')])).toEqual([
      ['rId1', 'styles.xml'], ['rIdG1', 'media/g1.png'], ['rIdG2', 'media/g2.png'], ['rIdG3', 'media/g3.png'], ['rIdG4', 'media/g4.png'], ['rIdG5', 'media/g5.png'],
    ]);
    expect(docx.octets('word/media/g2.png')).toEqual(restitutions.images[1]!.octets);
  });

  it('lays out one sheet per student, page breaks between them, numbered drawings and the section', () => {
    const d = docx.texte('word/document.xml');
    expect(compter(d, /<w:br w:type="page"\/>/g)).toBe(2);
    expect(compter(d, /<w:tblHeader\/>/g)).toBe(3);
    const ids = [...d.matchAll(/<wp:docPr id="(\d+)" name="Jauge (\d+)"\/>/g)].map((m) => [m[1], m[2]]);
    expect(ids).toHaveLength(15);
    expect(ids[0]).toEqual(['1001', '1001']);
    expect(ids[14]).toEqual(['1015', '1015']);
    expect(d).toContain('<wp:extent cx="1485900" cy="177800"/>');
    expect(d).toContain('<a:blip r:embed="rIdG3"/>');
    expect(d).toContain('<w:pgMar w:top="680" w:right="680" w:bottom="680" w:left="680" w:header="340" w:footer="340" w:gutter="0"/>');
    // The title keeps its case; capitals are a run property.
    expect(d).toContain('<w:t xml:space="preserve">Mobilier: assise / table</w:t>');
    expect(d).toContain('<w:caps/><w:color w:val="5C6472"/><w:sz w:val="17"/><w:szCs w:val="17"/></w:rPr><w:t xml:space="preserve">DN MADE mention Objet</w:t>');
  });

  it('leaves room to write on a blank sheet, and spans one cell when there is no line', () => {
    const d = parties(ecrireDocx(vierge)).texte('word/document.xml');
    expect(compter(d, /<w:br w:type="page"\/>/g)).toBe(0);
    // Appreciation box: four empty paragraphs in a one-cell table of the sheet's width.
    expect(d).toMatch(/<w:tcW w:w="10500" w:type="dxa"\/><w:vAlign w:val="top"\/><\/w:tcPr>(<w:p><w:pPr>[^]*?<\/w:pPr><\/w:p>){4}<\/w:tc>/);
    const sans = parties(ecrireDocx(documentTexte(ficheExportee({ items: [], ops: [] }), ctx, undefined, null))).texte('word/document.xml');
    expect(sans).toContain('<w:gridSpan w:val="5"/>');
    expect(sans).toContain('<w:i/><w:sz w:val="20"/><w:szCs w:val="20"/></w:rPr><w:t xml:space="preserve">Aucune compétence sélectionnée.</w:t>');
    expect(compter(sans, /<w:drawing>/g)).toBe(0);
  });
});

describe('ODT', () => {
  const octets = ecrireOdt(restitutions);
  const odt = parties(octets);

  it('starts with the stored mimetype, and lists every picture in its manifest', () => {
    expect(strFromU8(octets.subarray(30, 38))).toBe('mimetype');
    expect(octets[8]).toBe(0);
    expect(strFromU8(octets.subarray(38, 77))).toBe('application/vnd.oasis.opendocument.text');
    expect(odt.noms).toEqual(['mimetype', 'content.xml', 'styles.xml', 'META-INF/manifest.xml', ...restitutions.images.map((i) => 'Pictures/' + i.fichier)]);
    const manifeste = xml(odt.texte('META-INF/manifest.xml'));
    expect([...manifeste.getElementsByTagName('manifest:file-entry')].map((e) => e.getAttribute('manifest:full-path'))).toEqual([
      '/', 'content.xml', 'styles.xml', 'Pictures/g1.png', 'Pictures/g2.png', 'Pictures/g3.png', 'Pictures/g4.png', 'Pictures/g5.png',
    ]);
    xml(odt.texte('styles.xml'));
  });

  it('numbers tables and frames with one counter, and breaks the page before each later sheet', () => {
    const c = odt.texte('content.xml');
    xml(c);
    expect(compter(c, /<text:p text:style-name="PB"\/>/g)).toBe(2);
    // Per sheet: the competency table, its strip, five frames, the appreciation table.
    const noms = [...c.matchAll(/table:name="(Tableau\d+)"|draw:name="(j\d+)"/g)].map((m) => m[1] ?? m[2]);
    expect(noms.slice(0, 9)).toEqual(['Tableau1', 'Tableau2', 'j3', 'j4', 'j5', 'j6', 'j7', 'Tableau8', 'Tableau9']);
    expect(noms).toHaveLength(24);
    expect(c).toContain('<style:style style:name="T1C5" style:family="table-column"><style:table-column-properties style:column-width="4.480cm"/></style:style>');
    expect(c).toContain('svg:width="4.127cm" svg:height="0.494cm"');
    expect(compter(c, /<table:table-header-rows>/g)).toBe(3);
  });

  it('spans the row of an assessment without lines with covered cells', () => {
    const c = parties(ecrireOdt(documentTexte(ficheExportee({ items: [], ops: [] }), ctx, undefined, null))).texte('content.xml');
    expect(c).toContain('table:number-columns-spanned="5"><text:p text:style-name="Pi">Aucune compétence sélectionnée.</text:p></table:table-cell><table:covered-table-cell/><table:covered-table-cell/><table:covered-table-cell/><table:covered-table-cell/>');
  });
});

describe.each([
  ['docx', ecrireDocx, 'word/document.xml', /un<\/w:t><\/w:r><w:r><w:br\/><\/w:r><w:r><w:rPr><w:sz w:val="20"\/><w:szCs w:val="20"\/><\/w:rPr><w:t xml:space="preserve">deux<\/w:t>/],
  ['odt', ecrireOdt, 'content.xml', /un<text:line-break\/>deux<text:line-break\/>trois <text:s text:c="1"\/><text:tab\/>quatre/],
] as const)('%s text', (_, ecrire, partie, lignes) => {
  it('drops characters XML forbids and breaks lines on any line end', () => {
    const hostile = ficheExportee({ titre: 'Bip\u0007 <b>&\uFFFF\uD800', consignes: 'un\r\ndeux\rtrois  \tquatre' });
    const s = strFromU8(unzipSync(ecrire(documentTexte(hostile, ctx, undefined, null)))[partie]!);
    xml(s);
    expect(s).not.toMatch(/[\u0000-\u0008\u000B\u000C\u000E-\u001F\uFFFE\uFFFF\uD800\r]/);
    expect(s).toContain('Bip &lt;b&gt;&amp;');
    expect(s).toMatch(lignes);
  });
});
