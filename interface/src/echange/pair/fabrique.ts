// The one way the direct exchange opens a peer connection: the engine's own when it has one (a
// browser), the host's otherwise (the desktop web view), and none at all: 'indisponible'.
import { hoteDisponible } from '../../hote/hote';
import { ConnexionHote } from './connexion-hote';
import type { ConfigurationPair, ConnexionPair } from './types';

export type MoteurPair = 'navigateur' | 'hote' | 'indisponible';

let moteurNavigateur: boolean | undefined;

// Constructed, not only looked up: a build may expose the constructor without a working backend.
function navigateurPermet(): boolean {
  if (moteurNavigateur === undefined) {
    try {
      new RTCPeerConnection().close();
      moteurNavigateur = true;
    } catch {
      moteurNavigateur = false;
    }
  }
  return moteurNavigateur;
}

export function moteurPair(): MoteurPair {
  if (navigateurPermet()) return 'navigateur';
  return hoteDisponible() ? 'hote' : 'indisponible';
}

export function creerConnexionPair(configuration: ConfigurationPair): ConnexionPair | 'indisponible' {
  switch (moteurPair()) {
    case 'navigateur':
      // The browser's connection has every member of ConnexionPair; its event types are wider.
      return new RTCPeerConnection(configuration as RTCConfiguration) as unknown as ConnexionPair;
    case 'hote':
      return new ConnexionHote(configuration, hoteDisponible()!);
    case 'indisponible':
      return 'indisponible';
  }
}
