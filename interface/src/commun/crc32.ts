// CRC-32 with the reflected polynomial 0xEDB88320: PNG chunks and the direct exchange's check values.
const table = (() => {
  const t = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    t[n] = c >>> 0;
  }
  return t;
})();

const suivant = (c: number, octet: number): number => table[(c ^ octet) & 0xff]! ^ (c >>> 8);

export function crc32(octets: Uint8Array): number {
  let c = 0xffffffff;
  for (let i = 0; i < octets.length; i++) c = suivant(c, octets[i]!);
  return (c ^ 0xffffffff) >>> 0;
}

/** Over a text's UTF-16 code units, each fed low byte first, so every engine computes the same; eight lower-case hexadecimal digits. */
export function crc32Utf16(texte: string): string {
  let c = 0xffffffff;
  for (let i = 0; i < texte.length; i++) {
    const u = texte.charCodeAt(i);
    c = suivant(suivant(c, u & 0xff), u >>> 8);
  }
  return ((c ^ 0xffffffff) >>> 0).toString(16).padStart(8, '0');
}
