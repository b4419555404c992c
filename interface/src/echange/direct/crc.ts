// CRC-32 (reflected 0xEDB88320) over a text's UTF-16 code units, each fed low byte first: the
// check value both sides of the direct exchange compute the same way in any engine.
const table = (() => {
  const t = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    t[n] = c >>> 0;
  }
  return t;
})();

/** Eight lower-case hexadecimal digits. */
export function crc32Utf16(texte: string): string {
  let c = 0xffffffff;
  for (let i = 0; i < texte.length; i++) {
    const u = texte.charCodeAt(i);
    c = table[(c ^ u) & 0xff]! ^ (c >>> 8);
    c = table[(c ^ (u >>> 8)) & 0xff]! ^ (c >>> 8);
  }
  return ((c ^ 0xffffffff) >>> 0).toString(16).padStart(8, '0');
}
