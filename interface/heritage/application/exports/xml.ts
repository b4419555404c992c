// Text written into documents: characters that XML forbids are removed, the rest escaped.

// Controls other than tab and line breaks, U+FFFE, U+FFFF and halves of characters left alone.
const INTERDITS = /[\u0000-\u0008\u000B\u000C\u000E-\u001F\uFFFE\uFFFF]|[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;

export function texteXmlPermis(s: string): string {
  return s.replace(INTERDITS, '').replace(/\r\n?/g, '\n');
}

export function echapper(s: string): string {
  return texteXmlPermis(s).replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&apos;' })[c]!);
}
