// The STUN servers the direct exchange asks for its public addresses: a setting of the vault
// (`orvel.serveursStun`, a list of "stun:host[:port]"), public French servers by default.
import { lireJson } from '../../commun/json';
import type { Entrees } from '../../stockage/entrees';

export const cleServeursStun = 'orvel.serveursStun';

export const serveursStunParDefaut: readonly string[] = ['stun:stun.linphone.org:3478', 'stun:stun.ippi.fr:3478'];

/** The setting when it is a list of texts, else the default; invalid entries are dropped later. */
export function serveursStun(entrees: Entrees): readonly string[] {
  const v = lireJson(entrees[cleServeursStun]);
  return Array.isArray(v) && v.every((s) => typeof s === 'string') ? (v as string[]) : serveursStunParDefaut;
}
