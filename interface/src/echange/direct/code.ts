// The codes two teachers copy to each other: "ORVEL-DIRECT:1:<payload>:<crc>", the payload being
// {r, s, d} as URL-safe Base64 of UTF-8 without padding.
import { crc32Utf16 } from '../../commun/crc32';

export type Role = 'invitation' | 'reponse';

export interface CodeDirect {
  r: Role;
  s: string;
  d: string;
}

export type IssueLecture = 'vide' | 'prefixe-inconnu' | 'version-inconnue' | 'incomplet' | 'illisible' | 'mauvais-role';

const prefixe = 'ORVEL-DIRECT:';
const longueurCollageMaximale = 131_072;
const longueurChargeMaximale = 65_536;
const longueurDescriptionMaximale = 32_768;
const motifSeance = /^[A-Za-z0-9_-]{8,64}$/;

export function seanceValide(s: unknown): s is string {
  return typeof s === 'string' && motifSeance.test(s);
}

function versBase64Url(octets: Uint8Array): string {
  let binaire = '';
  for (let i = 0; i < octets.length; i += 0x8000) binaire += String.fromCharCode(...octets.subarray(i, i + 0x8000));
  return btoa(binaire).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function depuisBase64Url(texte: string): Uint8Array | null {
  if (!/^[A-Za-z0-9_-]*$/.test(texte) || texte.length % 4 === 1) return null;
  const binaire = atob(texte.replace(/-/g, '+').replace(/_/g, '/') + '='.repeat((4 - (texte.length % 4)) % 4));
  return Uint8Array.from(binaire, (c) => c.charCodeAt(0));
}

export function ecrireCode(c: CodeDirect): string {
  const charge = versBase64Url(new TextEncoder().encode(JSON.stringify({ r: c.r, s: c.s, d: c.d })));
  return prefixe + '1:' + charge + ':' + crc32Utf16(charge);
}

function decoder(charge: string): CodeDirect | null {
  try {
    const octets = depuisBase64Url(charge);
    if (!octets) return null;
    const v: unknown = JSON.parse(new TextDecoder('utf-8', { fatal: true }).decode(octets));
    if (typeof v !== 'object' || v === null || Array.isArray(v)) return null;
    const { r, s, d } = v as Record<string, unknown>;
    if (r !== 'invitation' && r !== 'reponse') return null;
    if (!seanceValide(s)) return null;
    if (typeof d !== 'string' || !d.startsWith('v=0') || d.length > longueurDescriptionMaximale) return null;
    return { r, s, d };
  } catch {
    return null;
  }
}

/** A pasted code, whatever copying added around it, read for the role this step expects. */
export function lireCode(colle: string, attendu: Role): CodeDirect | { erreur: IssueLecture } {
  if (colle.length > longueurCollageMaximale) return { erreur: 'illisible' };
  const nettoye = colle.replace(/[^A-Za-z0-9_:-]/g, '');
  if (nettoye === '') return { erreur: 'vide' };
  if (!nettoye.startsWith(prefixe)) return { erreur: 'prefixe-inconnu' };
  const parties = nettoye.slice(prefixe.length).split(':');
  if (!/^\d{1,4}$/.test(parties[0]!)) return { erreur: 'incomplet' };
  if (Number(parties[0]) !== 1) return { erreur: 'version-inconnue' };
  if (parties.length !== 3) return { erreur: 'incomplet' };
  const [, charge, controle] = parties as [string, string, string];
  if (charge.length > longueurChargeMaximale) return { erreur: 'illisible' };
  if (controle.toLowerCase() !== crc32Utf16(charge)) return { erreur: 'incomplet' };
  const code = decoder(charge);
  if (!code) return { erreur: 'illisible' };
  if (code.r !== attendu) return { erreur: 'mauvais-role' };
  return code;
}
