// Text written into documents: characters that XML forbids are removed, the rest escaped.

// Controls other than tab and line breaks, U+FFFE, U+FFFF and halves of characters left alone.
const INTERDITS = /[\u0000-\u0008\u000B\u000C\u000E-\u001F\uFFFE\uFFFF]|[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;

export function texteXmlPermis(s: string): string {
  return s.replace(INTERDITS, '').replace(/\r\n?/g, '\n');
}

export function echapper(s: string): string {
  return texteXmlPermis(s).replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&apos;' })[c]!);
}

/** One line of text for an OpenDocument paragraph: escaped, with its runs of spaces and its tabs kept. */
export function ligneOdf(ligne: string): string {
  return echapper(ligne)
    .replace(/\t/g, '<text:tab/>')
    .replace(/ {2,}/g, (run) => ' ' + `<text:s text:c="${run.length - 1}"/>`)
    .replace(/^ /, '<text:s/>');
}
