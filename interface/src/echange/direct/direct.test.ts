import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { ecrireCode, lireCode, type CodeDirect, type IssueLecture, type Role } from './code';
import { crc32Utf16 } from '../../commun/crc32';
import { decouper, messagesEnvoi, RecepteurMorceaux, taillePiece } from './morceaux';

const sdp = 'v=0\r\no=- 46117 2 IN IP4 127.0.0.1\r\ns=-\r\n';
const invitation: CodeDirect = { r: 'invitation', s: '0f8fad5b-d9cb-469f-a165-70867728950e', d: sdp };

// The plain CRC-32, bit by bit, over the UTF-16LE bytes: a second way to the same value.
function crcReference(s: string): string {
  const octets = new Uint8Array(s.length * 2);
  const vue = new DataView(octets.buffer);
  for (let i = 0; i < s.length; i++) vue.setUint16(i * 2, s.charCodeAt(i), true);
  let c = ~0;
  for (const o of octets) {
    c ^= o;
    for (let k = 0; k < 8; k++) c = (c >>> 1) ^ (0xedb88320 & -(c & 1));
  }
  return (~c >>> 0).toString(16).padStart(8, '0');
}

describe('check value over UTF-16 code units', () => {
  it('gives the values computed by hand, and those of the plain CRC over UTF-16LE bytes', () => {
    expect(crc32Utf16('abc')).toBe('ad957ab0');
    expect(crc32Utf16('')).toBe('00000000');
    expect(crcReference('abc')).toBe('ad957ab0');
    fc.assert(
      fc.property(fc.string({ unit: 'binary' }), (s) => {
        expect(crc32Utf16(s)).toBe(crcReference(s));
      }),
    );
  });
});

describe('direct-exchange codes', () => {
  const code = ecrireCode(invitation);
  const [, , charge, controle] = code.split(':') as [string, string, string, string];

  it('reads back what it writes, whatever copying added around it', () => {
    expect(code).toMatch(/^ORVEL-DIRECT:1:[A-Za-z0-9_-]+:[0-9a-f]{8}$/);
    expect(lireCode(code, 'invitation')).toEqual(invitation);
    const enveloppe = `  « ${code.slice(0, 30)}\r\n${code.slice(30)} »\n`;
    expect(lireCode(enveloppe, 'invitation')).toEqual(invitation);
    expect(lireCode(`ORVEL-DIRECT:0001:${charge}:${controle.toUpperCase()}`, 'invitation')).toEqual(invitation);
  });

  const modifie = charge.slice(0, 10) + (charge[10] === 'A' ? 'B' : 'A') + charge.slice(11);
  it.each([
    ['', 'vide'],
    [' \n"" ', 'vide'],
    ['orvel-direct:1:abc:00000000', 'prefixe-inconnu'],
    ['ORVEL-DIRECT:2:x', 'version-inconnue'],
    ['ORVEL-DIRECT:12345:x:y', 'incomplet'],
    ['ORVEL-DIRECT::x:y', 'incomplet'],
    [`ORVEL-DIRECT:1:${charge}`, 'incomplet'],
    [`ORVEL-DIRECT:1:${modifie}:${controle}`, 'incomplet'],
    [`ORVEL-DIRECT:1:${'A'.repeat(65_537)}:${crc32Utf16('A'.repeat(65_537))}`, 'illisible'],
    ['x'.repeat(131_073), 'illisible'],
    [code, 'mauvais-role', 'reponse'],
  ] as [string, IssueLecture, Role?][])('reads %j as %s', (colle, attendu, role = 'invitation') => {
    expect(lireCode(colle, role)).toEqual({ erreur: attendu });
  });

  it.each([
    ['Base64 of length 4k+1', 'QUJDRA0'],
    ['not UTF-8', 'wyg'],
    ['not an object', btoa('[1]')],
    ['an unknown role', btoa(JSON.stringify({ r: 'offre', s: invitation.s, d: sdp }))],
    ['a short session id', btoa(JSON.stringify({ r: 'invitation', s: 'court', d: sdp }))],
    ['a description that is not SDP', btoa(JSON.stringify({ r: 'invitation', s: invitation.s, d: 'x=0' }))],
  ])('refuses a well-sealed payload holding %s as unreadable', (_, brut) => {
    const c = brut.replace(/=+$/, '').replace(/\+/g, '-').replace(/\//g, '_');
    expect(lireCode(`ORVEL-DIRECT:1:${c}:${crc32Utf16(c)}`, 'invitation')).toEqual({ erreur: 'illisible' });
  });

  it('never throws, whatever is pasted', () => {
    fc.assert(
      fc.property(fc.oneof(fc.string(), fc.string().map((s) => `ORVEL-DIRECT:1:${s}:${crc32Utf16(s)}`)), (s) => {
        const r = lireCode(s, 'reponse');
        expect('erreur' in r || r.r === 'reponse').toBe(true);
      }),
    );
  });
});

describe('pieces and their reassembly', () => {
  const reassembler = (messages: string[], recepteur = new RecepteurMorceaux()) => messages.map((m) => recepteur.recevoir(m)).at(-1)!;

  it('cuts 2,000 code units at a time, one less where a surrogate pair would be split', () => {
    expect(decouper('a'.repeat(4001)).map((p) => p.length)).toEqual([2000, 2000, 1]);
    const paire = 'a'.repeat(1999) + '😀' + 'b';
    expect(decouper(paire).map((p) => p.length)).toEqual([1999, 3]);
    expect(messagesEnvoi('')).toEqual(['{"t":"debut","taille":0,"morceaux":0,"controle":"00000000"}', '{"t":"fin"}']);
  });

  it('reassembles any text sent in order, never splitting a pair', () => {
    fc.assert(
      fc.property(fc.string({ unit: 'grapheme', maxLength: 3000 }), fc.integer({ min: 0, max: 2 }), (base, repetitions) => {
        const texte = base.repeat(repetitions + 1);
        for (const p of decouper(texte)) {
          expect(p.length).toBeLessThanOrEqual(taillePiece);
          expect(/^[\uDC00-\uDFFF]/.test(p)).toBe(false);
        }
        expect(reassembler(messagesEnvoi(texte))).toEqual({ etat: 'complet', texte });
      }),
      { numRuns: 60 },
    );
  });

  const entete = (taille: number, morceaux: number, controle = '0') => JSON.stringify({ t: 'debut', taille, morceaux, controle });
  const piece = (n: number, d: string) => JSON.stringify({ t: 'morceau', n, d });
  const [debut, p0, p1, fin] = messagesEnvoi('x'.repeat(2500));

  it.each([
    ['anything before a header', [p0!], 'message-invalide'],
    ['a second header', [debut!, debut!], 'message-invalide'],
    ['a text over the limit', [entete(20_971_521, 10_486)], 'trop-volumineux'],
    ['too few pieces announced', [entete(4001, 2)], 'message-invalide'],
    ['too many pieces announced', [entete(3, 4)], 'message-invalide'],
    ['a piece out of order', [debut!, p1!], 'message-invalide'],
    ['a piece past the count', [entete(2, 1), piece(0, 'a'), piece(1, 'b')], 'message-invalide'],
    ['more text than announced', [entete(3, 2), piece(0, 'ab'), piece(1, 'cd')], 'incomplet'],
    ['a missing piece at the end', [debut!, p0!, fin!], 'incomplet'],
    ['a wrong check value', [entete(1, 1, 'ffffffff'), piece(0, 'a'), fin!], 'incomplet'],
    ['a piece over 2,000 units', [debut!, piece(0, 'x'.repeat(2001))], 'message-invalide'],
    ['a binary message', [debut!, new ArrayBuffer(4) as unknown as string], 'message-invalide'],
    ['a message over 16,384 characters', [' '.repeat(16_385)], 'message-invalide'],
    ['an unsafe integer', ['{"t":"debut","taille":1e300,"morceaux":0,"controle":""}'], 'message-invalide'],
  ])('refuses %s', (_, messages, erreur) => {
    expect(reassembler(messages)).toEqual({ etat: 'erreur', erreur });
  });

  it('answers nothing but refusals once finished, and accepts an upper-case check value', () => {
    const r = new RecepteurMorceaux();
    expect(reassembler([entete(1, 1, crc32Utf16('a').toUpperCase()), piece(0, 'a'), fin!], r)).toEqual({ etat: 'complet', texte: 'a' });
    expect(r.recevoir(debut!)).toEqual({ etat: 'erreur', erreur: 'message-invalide' });
  });

  it('never throws and never completes with a text other than the one sent', () => {
    const texte = 'Évaluation 😀 '.repeat(300);
    const messages = messagesEnvoi(texte);
    fc.assert(
      fc.property(fc.array(fc.oneof(fc.constantFrom(...messages), fc.string())), (suite) => {
        const r = new RecepteurMorceaux();
        for (const m of suite) {
          const e = r.recevoir(m);
          if (e.etat === 'complet') expect(e.texte).toBe(texte);
        }
      }),
    );
  });
});
