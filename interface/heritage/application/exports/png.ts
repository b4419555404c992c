// A PNG encoder for RGBA bitmaps, over the zlib stream the archive library already provides.
import { zlibSync } from 'fflate';
import { crc32 } from '../../../src/commun/crc32';

const SIGNATURE = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];

function bloc(type: string, donnees: Uint8Array): Uint8Array {
  const b = new Uint8Array(12 + donnees.length);
  const v = new DataView(b.buffer);
  v.setUint32(0, donnees.length);
  for (let i = 0; i < 4; i++) b[4 + i] = type.charCodeAt(i);
  b.set(donnees, 8);
  v.setUint32(8 + donnees.length, crc32(b.subarray(4, 8 + donnees.length)));
  return b;
}

/** 8-bit RGBA, not interlaced; each row filtered with "Up", which suits images of near-identical rows. */
export function encoderPng(rgba: Uint8Array, largeur: number, hauteur: number): Uint8Array {
  if (rgba.length !== largeur * hauteur * 4) throw new Error('taille de bitmap incohérente');
  const pas = largeur * 4;
  const brut = new Uint8Array((pas + 1) * hauteur);
  for (let y = 0; y < hauteur; y++) {
    const o = y * (pas + 1);
    brut[o] = 2;
    for (let i = 0; i < pas; i++) brut[o + 1 + i] = (rgba[y * pas + i]! - (y ? rgba[(y - 1) * pas + i]! : 0)) & 0xff;
  }
  const ihdr = new Uint8Array(13);
  const v = new DataView(ihdr.buffer);
  v.setUint32(0, largeur);
  v.setUint32(4, hauteur);
  ihdr.set([8, 6, 0, 0, 0], 8);
  const parties = [new Uint8Array(SIGNATURE), bloc('IHDR', ihdr), bloc('IDAT', zlibSync(brut)), bloc('IEND', new Uint8Array())];
  const sortie = new Uint8Array(parties.reduce((n, p) => n + p.length, 0));
  let o = 0;
  for (const p of parties) {
    sortie.set(p, o);
    o += p.length;
  }
  return sortie;
}
