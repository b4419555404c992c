// Two peer connections in memory, for the tests of the direct exchange.
import { delaisDirect, type ParametresDirect } from './session';
import type { CanalPair, ConnexionPair } from '../pair/types';

// Two connections in memory, joined when the offerer applies the answer. Messages travel on
// timers; the buffered amount grows with each send and drains as they arrive. With `remiseDifferee`,
// a message leaves this side's buffer one turn before the peer's page gets it, as through a stack
// that queues what arrives: a close meanwhile drops it.
export class FauxCanal extends EventTarget implements CanalPair {
  readonly ordered = true;
  readyState: RTCDataChannelState = 'connecting';
  bufferedAmount = 0;
  bufferedAmountLowThreshold = 0;
  onopen = null;
  onclose = null;
  onmessage = null;
  onbufferedamountlow = null;
  autre: FauxCanal | null = null;
  envoyes: string[] = [];
  constructor(
    readonly label: string,
    private readonly remiseDifferee = false,
  ) {
    super();
  }
  send(donnees: string) {
    if (this.readyState !== 'open') throw new Error('canal fermé');
    this.envoyes.push(donnees);
    this.bufferedAmount += donnees.length;
    setTimeout(() => {
      this.bufferedAmount -= donnees.length;
      const remettre = () => this.autre?.readyState === 'open' && this.autre.dispatchEvent(new MessageEvent('message', { data: donnees }));
      if (this.remiseDifferee) setTimeout(remettre, 0);
      else remettre();
      if (this.bufferedAmount <= this.bufferedAmountLowThreshold) this.dispatchEvent(new Event('bufferedamountlow'));
    }, 0);
  }
  ouvrir() {
    this.readyState = 'open';
    this.dispatchEvent(new Event('open'));
  }
  close() {
    if (this.readyState === 'closed') return;
    this.readyState = 'closed';
    this.dispatchEvent(new Event('close'));
    this.autre?.close();
  }
}

interface OptionsFausses {
  rassemblementSansFin?: boolean;
  remiseDifferee?: boolean;
}

const annuaire = new Map<string, FausseConnexion>();
let numero = 0;

export class FausseConnexion extends EventTarget implements ConnexionPair {
  localDescription: RTCSessionDescriptionInit | null = null;
  iceGatheringState: RTCIceGatheringState = 'new';
  connectionState: RTCPeerConnectionState = 'new';
  onicegatheringstatechange = null;
  onconnectionstatechange = null;
  ondatachannel = null;
  canal: FauxCanal | null = null;
  distante: FausseConnexion | null = null;
  fermee = false;
  constructor(private readonly options: OptionsFausses = {}) {
    super();
  }
  createDataChannel(etiquette: string) {
    return (this.canal = new FauxCanal(etiquette, this.options.remiseDifferee));
  }
  async createOffer() {
    return { type: 'offer' as const, sdp: `v=0\r\no=faux ${++numero}\r\n` };
  }
  async createAnswer() {
    return { type: 'answer' as const, sdp: `v=0\r\no=faux ${++numero}\r\n` };
  }
  async setLocalDescription(d?: RTCSessionDescriptionInit) {
    this.localDescription = d!;
    annuaire.set(d!.sdp!, this);
    if (!this.options.rassemblementSansFin)
      setTimeout(() => {
        this.iceGatheringState = 'complete';
        this.dispatchEvent(new Event('icegatheringstatechange'));
      }, 0);
  }
  async setRemoteDescription(d: RTCSessionDescriptionInit) {
    const pair = annuaire.get(d.sdp!);
    if (!pair) throw new Error('description inconnue');
    this.distante = pair;
    if (d.type === 'answer') setTimeout(() => this.joindre(pair), 0);
  }
  joindre(repondant: FausseConnexion) {
    const local = this.canal!;
    const distant = new FauxCanal(local.label, repondant.options.remiseDifferee);
    local.autre = distant;
    distant.autre = local;
    repondant.dispatchEvent(Object.assign(new Event('datachannel'), { channel: distant }));
    local.ouvrir();
    distant.ouvrir();
  }
  close() {
    this.fermee = true;
    this.connectionState = 'closed';
    this.canal?.close();
  }
}

export const courts = { ...delaisDirect, rassemblement: 50, attenteCorrespondant: 300, connexion: 200, inactivite: 200, tampon: 200, reponse: 200, fermeture: 50 };
export function parametres(options?: OptionsFausses): ParametresDirect & { connexions: FausseConnexion[] } {
  const connexions: FausseConnexion[] = [];
  return {
    connexions,
    serveursStun: [],
    delais: courts,
    creerConnexion: () => {
      const c = new FausseConnexion(options);
      connexions.push(c);
      return c;
    },
  };
}

