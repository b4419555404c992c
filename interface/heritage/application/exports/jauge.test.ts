import { unzlibSync } from 'fflate';
import { describe, expect, it } from 'vitest';
import { nivColorHex, pctBounds, pctLvl } from '../evaluations/pourcentage';
import { gaugePng, pixelsJauge, tailleJauge } from './jauge';
import { crc32 } from '../../../src/commun/crc32';

/** A reader of the PNGs written here: chunks and their CRCs, then the five row filters undone. */
function lirePng(octets: Uint8Array): { largeur: number; hauteur: number; rgba: Uint8Array } {
  expect([...octets.subarray(0, 8)]).toEqual([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  const v = new DataView(octets.buffer, octets.byteOffset, octets.byteLength);
  let o = 8;
  let largeur = 0;
  let hauteur = 0;
  const idat: Uint8Array[] = [];
  const types: string[] = [];
  while (o < octets.length) {
    const n = v.getUint32(o);
    const type = String.fromCharCode(...octets.subarray(o + 4, o + 8));
    const donnees = octets.subarray(o + 8, o + 8 + n);
    expect(v.getUint32(o + 8 + n)).toBe(crc32(octets.subarray(o + 4, o + 8 + n)));
    types.push(type);
    if (type === 'IHDR') {
      largeur = v.getUint32(o + 8);
      hauteur = v.getUint32(o + 12);
      expect([...donnees.subarray(8)]).toEqual([8, 6, 0, 0, 0]);
    }
    if (type === 'IDAT') idat.push(donnees);
    o += 12 + n;
  }
  expect(types).toEqual(['IHDR', 'IDAT', 'IEND']);
  const brut = unzlibSync(idat[0]!);
  const pas = largeur * 4;
  const rgba = new Uint8Array(pas * hauteur);
  for (let y = 0; y < hauteur; y++) {
    const filtre = brut[y * (pas + 1)]!;
    for (let i = 0; i < pas; i++) {
      const x = brut[y * (pas + 1) + 1 + i]!;
      const a = i >= 4 ? rgba[y * pas + i - 4]! : 0;
      const b = y ? rgba[(y - 1) * pas + i]! : 0;
      const c = i >= 4 && y ? rgba[(y - 1) * pas + i - 4]! : 0;
      const paeth = () => {
        const p = a + b - c;
        const [pa, pb, pc] = [Math.abs(p - a), Math.abs(p - b), Math.abs(p - c)];
        return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      };
      const pred = [0, a, b, (a + b) >> 1, 0][filtre]! || (filtre === 4 ? paeth() : 0);
      rgba[y * pas + i] = (x + pred) & 0xff;
    }
  }
  return { largeur, hauteur, rgba };
}

const hex = (r: number, g: number, b: number) => '#' + [r, g, b].map((x) => x.toString(16).padStart(2, '0')).join('').toUpperCase();

describe('gauge images', () => {
  const W = 2613;
  const { w, h } = tailleJauge(W);

  it('are sized from the gauge width, and drawn at three times that size', () => {
    expect([w, h]).toEqual([327, 35]);
    expect(tailleJauge(400)).toEqual({ w: 50, h: 35 });
    expect(tailleJauge(2000).h).toBe(35);
  });

  // A pixel of the bitmap by its place in the w × h drawing.
  const lecteur = (img: { largeur: number; rgba: Uint8Array }) => (x: number, y: number) => {
    const o = (Math.floor(y * 3) * img.largeur + Math.floor(x * 3)) * 4;
    const px = img.rgba.subarray(o, o + 4);
    return { couleur: hex(px[0]!, px[1]!, px[2]!), alpha: px[3]! };
  };

  it.each([2, 4, 6])('at 0, 50 and 100 on %i levels: level colours, white track, separators and outline', (N) => {
    const t = pctBounds(N);
    const milieu = h / 2;
    const xSep = (b: number) => 0.75 + ((w - 1.5) * b) / 100;
    for (const p of [0, 50, 100]) {
      const png = gaugePng(p, W, N);
      const img = lirePng(png);
      const direct = pixelsJauge(p, W, N);
      expect([img.largeur, img.hauteur]).toEqual([981, 105]);
      expect(img.rgba.length).toBe(direct.rgba.length);
      expect(img.rgba.findIndex((v, i) => v !== direct.rgba[i])).toBe(-1);
      const px = lecteur(img);
      const teinte = nivColorHex(pctLvl(p, N), N).toUpperCase();
      // The fill starts at the left in the level's colour; position 0 is a stub as wide as the image is high.
      expect(px(10, milieu)).toEqual({ couleur: teinte, alpha: 255 });
      expect(px(h - 3, milieu).couleur).toBe(teinte);
      expect(px(w - 10, milieu).couleur).toBe(p === 100 ? teinte : '#FFFFFF');
      if (p === 0) expect(px(h + 3, milieu).couleur).toBe('#FFFFFF');
      for (let i = 1; i < N; i++) {
        const sep = px(xSep(t[i]!), milieu);
        if (p > t[i]!) {
          const [r, g, b] = [1, 3, 5].map((k) => Math.round(255 * 0.85 + parseInt(teinte.slice(k, k + 2), 16) * 0.15));
          expect(sep.couleur).toBe(hex(r!, g!, b!));
        } else expect(sep.couleur).toBe('#C6CCD5');
      }
      expect(px(w / 2, 0.7)).toEqual({ couleur: '#8A93A0', alpha: 255 });
      expect(px(0, 0).alpha).toBe(0);
      expect(px(w - 0.2, h - 0.2).alpha).toBe(0);
    }
  });

  it('run from red at the lowest level to green at the highest', () => {
    const px = lecteur(pixelsJauge(0, W, 4));
    expect(px(10, h / 2).couleur).toBe('#D05F4E');
    expect(lecteur(pixelsJauge(100, W, 6))(w - 10, h / 2).couleur).toBe('#4ED084');
  });

  it('without a position are an empty white track with grey separators', () => {
    const px = lecteur(pixelsJauge(null, W, 4));
    expect(px(10, h / 2)).toEqual({ couleur: '#FFFFFF', alpha: 255 });
    expect(px(0.75 + ((w - 1.5) * 15) / 100, h / 2).couleur).toBe('#C6CCD5');
    // The separators stop short of the outline.
    expect(px(0.75 + ((w - 1.5) * 15) / 100, 2).couleur).toBe('#FFFFFF');
  });

  it('carry the standard checksum on each chunk', () => {
    expect(crc32(new TextEncoder().encode('123456789'))).toBe(0xcbf43926);
  });

  it('are the same bytes each time', () => {
    expect(gaugePng(37, W, 5)).toEqual(gaugePng(37, W, 5));
  });
});
