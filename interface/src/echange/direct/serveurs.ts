// The STUN servers the direct exchange asks for its public addresses: a setting of the vault
// (`orvel.serveursStun`, a list of "stun:host[:port]"), public French servers by default. An
// empty list is a choice too: only the computers of the same local network then find each other.
import { lireJson } from '../../commun/json';
import type { Entrees } from '../../stockage/entrees';

export const cleServeursStun = 'orvel.serveursStun';

export const serveursStunParDefaut: readonly string[] = [
  'stun:stun.linphone.org:3478',
  'stun:stun.ippi.fr:3478',
  'stun:stun.antisip.com:3478',
];

/** More would only slow the gathering down; the host refuses longer lists. */
export const serveursStunMaximum = 8;
/** The field's size: eight addresses of a long host name fit. */
export const texteServeursMaximal = 2_200;

/** The setting when it is a list of texts, else the default; invalid entries are dropped later. */
export function serveursStun(entrees: Entrees): readonly string[] {
  const v = lireJson(entrees[cleServeursStun]);
  return Array.isArray(v) && v.every((s) => typeof s === 'string') ? (v as string[]) : serveursStunParDefaut;
}

export type LectureServeurs =
  | { ok: true; serveurs: string[] }
  | { ok: false; message: string };

/**
 * The teacher's text, one address a line, checked by the host's reader (`verifier` answers each
 * address in its normal form, or null). The first refused line is named in the message.
 */
export async function lireServeursSaisis(
  texte: string,
  verifier: (lignes: string[]) => Promise<readonly (string | null)[]>,
): Promise<LectureServeurs> {
  if (texte.length > texteServeursMaximal) return { ok: false, message: 'Cette liste est trop longue.' };
  const lignes = texte.split(/\r?\n/).map((l) => l.trim()).filter((l) => l !== '');
  if (lignes.length > serveursStunMaximum) return { ok: false, message: `Indiquez au plus ${serveursStunMaximum} serveurs.` };
  if (lignes.length === 0) return { ok: true, serveurs: [] };
  const lues = await verifier(lignes);
  const refusee = lues.findIndex((l) => typeof l !== 'string');
  if (refusee >= 0 || lues.length !== lignes.length) {
    const ligne = lignes[Math.max(refusee, 0)]!;
    const montree = ligne.length > 60 ? ligne.slice(0, 60) + '…' : ligne;
    return {
      ok: false,
      message: `Adresse non reconnue : « ${montree} ». Écrivez-la sous la forme stun:nom.du.serveur ou stun:nom.du.serveur:3478.`,
    };
  }
  return { ok: true, serveurs: lues as string[] };
}
