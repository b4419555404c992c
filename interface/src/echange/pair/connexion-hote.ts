// A peer connection run by the desktop host, for a web view without WebRTC: the subset of
// RTCPeerConnection and RTCDataChannel the direct exchange uses, over the host's pair_* services.
// Messages wait in the host until read (pair-messages, then pair_lire); sends leave in batches,
// one call at a time, so their order holds.
import type { Hote } from '../../hote/hote';
import type { CanalPair, ConfigurationPair, ConnexionPair, EvenementCanal } from './types';

const lotEnvoiOctets = 1 << 20;

/** Bytes of a text in UTF-8, as a browser counts bufferedAmount. */
export function octetsUtf8(texte: string): number {
  let n = 0;
  for (let i = 0; i < texte.length; i++) {
    const c = texte.charCodeAt(i);
    if (c < 0x80) n += 1;
    else if (c < 0x800) n += 2;
    else if (c >= 0xd800 && c <= 0xdbff && i + 1 < texte.length && (texte.charCodeAt(i + 1) & 0xfc00) === 0xdc00) {
      n += 4;
      i++;
    } else n += 3; // a lone surrogate travels as U+FFFD
  }
  return n;
}

interface Tampon {
  octets: number;
  marque: number;
}

function lireTampon(valeur: unknown): Tampon | null {
  const t = (valeur as { tampon?: { octets?: unknown; marque?: unknown } } | null)?.tampon;
  return t && typeof t.octets === 'number' && typeof t.marque === 'number' ? { octets: t.octets, marque: t.marque } : null;
}

function enErreur(rejet: unknown): DOMException {
  const message = typeof rejet === 'string' ? rejet : rejet instanceof Error ? rejet.message : 'échec de la connexion';
  return new DOMException(message, 'OperationError');
}

function versDescription(valeur: unknown): RTCSessionDescriptionInit {
  const d = valeur as { type?: unknown; sdp?: unknown } | null;
  if ((d?.type !== 'offer' && d?.type !== 'answer') || typeof d.sdp !== 'string')
    throw new DOMException('description reçue illisible', 'OperationError');
  return { type: d.type, sdp: d.sdp };
}

function versOctets(base64: string): ArrayBuffer {
  const binaire = atob(base64);
  const octets = new Uint8Array(binaire.length);
  for (let i = 0; i < binaire.length; i++) octets[i] = binaire.charCodeAt(i);
  return octets.buffer;
}

type Rappel<E extends Event = Event> = ((ev: E) => unknown) | null;

function emettre<E extends Event>(cible: EventTarget, rappel: Rappel<E>, evenement: E): void {
  rappel?.call(cible, evenement);
  cible.dispatchEvent(evenement);
}

export class CanalHote extends EventTarget implements CanalPair {
  onopen: Rappel = null;
  onclose: Rappel = null;
  onmessage: Rappel<MessageEvent> = null;
  onbufferedamountlow: Rappel = null;
  #etat: RTCDataChannelState = 'connecting';
  #seuil = 0;
  #aEnvoyer: string[] = [];
  #octetsLocaux = 0; // queued here or on their way to the host
  #tamponHote = 0;
  #marque = 0;
  #envoiEnCours = false;

  constructor(
    private readonly connexion: ConnexionHote,
    readonly label: string,
    readonly ordered: boolean,
  ) {
    super();
  }

  get readyState(): RTCDataChannelState {
    return this.#etat;
  }
  get bufferedAmount(): number {
    return this.#octetsLocaux + this.#tamponHote;
  }
  get bufferedAmountLowThreshold(): number {
    return this.#seuil;
  }
  set bufferedAmountLowThreshold(octets: number) {
    this.#seuil = Math.max(0, Math.floor(octets));
    this.connexion
      .appelerCanal('pair_seuil', { seuil: this.#seuil })
      .then((r) => this.noterTampon(lireTampon(r)))
      .catch(() => {});
  }

  send(donnees: string): void {
    if (typeof donnees !== 'string') throw new TypeError('seuls les messages texte sont pris en charge');
    if (this.#etat !== 'open') throw new DOMException("le canal n'est pas ouvert", 'InvalidStateError');
    this.#changerTampon(() => {
      this.#aEnvoyer.push(donnees);
      this.#octetsLocaux += octetsUtf8(donnees);
    });
    if (!this.#envoiEnCours) {
      this.#envoiEnCours = true;
      queueMicrotask(() => void this.#pomper());
    }
  }

  close(): void {
    if (this.#etat === 'closing' || this.#etat === 'closed') return;
    this.#etat = 'closing';
    this.connexion.appelerCanal('pair_fermer_canal', {}).catch(() => this.fermer());
  }

  /** The host opened the channel. */
  ouvrir(): void {
    if (this.#etat !== 'connecting') return;
    this.#etat = 'open';
    emettre(this, this.onopen, new Event('open'));
  }

  /** The channel is closed; `annoncer` is false when the whole connection was closed here. */
  fermer(annoncer = true): void {
    if (this.#etat === 'closed') return;
    this.#etat = 'closed';
    this.#aEnvoyer = [];
    this.#octetsLocaux = 0;
    this.#tamponHote = 0;
    if (annoncer) emettre(this, this.onclose, new Event('close'));
  }

  recevoir(donnees: string | ArrayBuffer): void {
    if (this.#etat === 'closed') return;
    emettre(this, this.onmessage, new MessageEvent('message', { data: donnees }));
  }

  /** A measure of the host's buffer; older measures than the last one seen are ignored. */
  noterTampon(tampon: Tampon | null, octetsPartis = 0): void {
    this.#changerTampon(() => {
      this.#octetsLocaux -= octetsPartis;
      if (tampon && tampon.marque > this.#marque) {
        this.#marque = tampon.marque;
        this.#tamponHote = tampon.octets;
      }
    });
  }

  #changerTampon(changement: () => void): void {
    const avant = this.bufferedAmount;
    changement();
    if (avant > this.#seuil && this.bufferedAmount <= this.#seuil && this.#etat === 'open')
      emettre(this, this.onbufferedamountlow, new Event('bufferedamountlow'));
  }

  async #pomper(): Promise<void> {
    while (this.#aEnvoyer.length > 0 && this.#etat === 'open') {
      let octets = 0;
      let n = 0;
      while (n < this.#aEnvoyer.length && (n === 0 || octets < lotEnvoiOctets)) octets += octetsUtf8(this.#aEnvoyer[n++]!);
      const lot = this.#aEnvoyer.splice(0, n);
      try {
        const r = await this.connexion.appelerCanal('pair_envoyer', { messages: lot });
        this.noterTampon(lireTampon(r), octets);
      } catch {
        // A message that could not leave breaks the ordered stream: the channel closes, as in browsers.
        this.noterTampon(null, octets);
        this.close();
        break;
      }
    }
    this.#envoiEnCours = false;
  }
}

const evenementsHote = ['pair-rassemblement', 'pair-connexion', 'pair-canal', 'pair-messages', 'pair-tampon-bas'] as const;

export class ConnexionHote extends EventTarget implements ConnexionPair {
  onicegatheringstatechange: Rappel = null;
  onconnectionstatechange: Rappel = null;
  ondatachannel: Rappel<EvenementCanal> = null;
  #hote: Hote;
  #id: Promise<string>;
  #idConnu: string | null = null;
  #operations: Promise<unknown> = Promise.resolve();
  #lecture: Promise<void> = Promise.resolve();
  #arrets: (() => void)[] = [];
  #fermee = false;
  #canal: CanalHote | null = null;
  #locale: RTCSessionDescriptionInit | null = null;
  #descriptionsRecues = 0;
  #distanteDefinie = false;
  #rassemblement: RTCIceGatheringState = 'new';
  #connexion: RTCPeerConnectionState = 'new';

  constructor(configuration: ConfigurationPair, hote: Hote) {
    super();
    this.#hote = hote;
    const serveursStun = (configuration.iceServers ?? []).flatMap((s) => (typeof s.urls === 'string' ? [s.urls] : s.urls));
    this.#id = hote.invoquer('pair_creer', { serveursStun, politique: configuration.iceTransportPolicy ?? 'all' }).then(
      (r) => {
        const id = (r as { id?: unknown } | null)?.id;
        if (typeof id !== 'string') throw new DOMException('connexion refusée par l’hôte', 'OperationError');
        this.#idConnu = id;
        if (this.#fermee) void hote.invoquer('pair_fermer', { id }).catch(() => {});
        return id;
      },
      (rejet: unknown) => {
        throw enErreur(rejet);
      },
    );
    this.#id.catch(() => {}); // the next operation reports it
    for (const nom of evenementsHote)
      this.#arrets.push(hote.ecouter(nom, (donnees) => this.#surEvenement(nom, donnees as Record<string, unknown>)));
  }

  get localDescription(): RTCSessionDescriptionInit | null {
    return this.#locale;
  }
  get iceGatheringState(): RTCIceGatheringState {
    return this.#rassemblement;
  }
  get connectionState(): RTCPeerConnectionState {
    return this.#connexion;
  }

  createDataChannel(etiquette: string, options: { ordered?: boolean } = {}): CanalPair {
    if (this.#fermee) throw new DOMException('connexion fermée', 'InvalidStateError');
    if (this.#canal) throw new DOMException('une connexion porte un seul canal', 'OperationError');
    const canal = new CanalHote(this, String(etiquette), options.ordered ?? true);
    this.#canal = canal;
    this.#operation('pair_canal', { etiquette: canal.label, ordonne: canal.ordered }).catch(() => canal.fermer());
    return canal;
  }

  async createOffer(): Promise<RTCSessionDescriptionInit> {
    return versDescription(await this.#operation('pair_offre', {}));
  }

  async createAnswer(): Promise<RTCSessionDescriptionInit> {
    return versDescription(await this.#operation('pair_reponse', {}));
  }

  async setLocalDescription(description?: RTCSessionDescriptionInit): Promise<void> {
    const d = description ?? (this.#distanteDefinie ? await this.createAnswer() : await this.createOffer());
    if ((d.type !== 'offer' && d.type !== 'answer') || typeof d.sdp !== 'string')
      throw new TypeError('description locale invalide');
    const recuesAvant = this.#descriptionsRecues;
    await this.#operation('pair_description_locale', { type: d.type, sdp: d.sdp });
    // Candidates announced meanwhile already brought a fuller description.
    if (this.#descriptionsRecues === recuesAvant) this.#locale = { type: d.type, sdp: d.sdp };
  }

  async setRemoteDescription(description: RTCSessionDescriptionInit): Promise<void> {
    if ((description?.type !== 'offer' && description?.type !== 'answer') || typeof description.sdp !== 'string')
      throw new TypeError('description distante invalide');
    await this.#operation('pair_description_distante', { type: description.type, sdp: description.sdp });
    this.#distanteDefinie = true;
  }

  close(): void {
    if (this.#fermee) return;
    this.#fermee = true;
    this.#connexion = 'closed';
    this.#canal?.fermer(false);
    for (const arreter of this.#arrets) arreter();
    this.#arrets = [];
    if (this.#idConnu) void this.#hote.invoquer('pair_fermer', { id: this.#idConnu }).catch(() => {});
  }

  /** A channel call, outside the chain of description operations. */
  async appelerCanal(nom: string, args: Record<string, unknown>): Promise<unknown> {
    if (this.#fermee) throw new DOMException('connexion fermée', 'InvalidStateError');
    return this.#appeler(nom, args);
  }

  // Operations run one after another, as a browser's operations chain does.
  #operation(nom: string, args: Record<string, unknown>): Promise<unknown> {
    const suite = this.#operations.then(() => {
      if (this.#fermee) throw new DOMException('connexion fermée', 'InvalidStateError');
      return this.#appeler(nom, args);
    });
    this.#operations = suite.catch(() => {});
    return suite;
  }

  async #appeler(nom: string, args: Record<string, unknown>): Promise<unknown> {
    const id = await this.#id;
    try {
      return await this.#hote.invoquer(nom, { ...args, id });
    } catch (rejet) {
      throw enErreur(rejet);
    }
  }

  #surEvenement(nom: (typeof evenementsHote)[number], donnees: Record<string, unknown>): void {
    if (this.#fermee || donnees?.id !== this.#idConnu || this.#idConnu === null) return;
    switch (nom) {
      case 'pair-rassemblement': {
        const d = donnees.description as { type?: unknown; sdp?: unknown } | null;
        if (d && (d.type === 'offer' || d.type === 'answer') && typeof d.sdp === 'string') {
          this.#locale = { type: d.type, sdp: d.sdp };
          this.#descriptionsRecues++;
        }
        const etat = donnees.etat as RTCIceGatheringState;
        if (etat !== this.#rassemblement && ['new', 'gathering', 'complete'].includes(etat)) {
          this.#rassemblement = etat;
          emettre(this, this.onicegatheringstatechange, new Event('icegatheringstatechange'));
        }
        return;
      }
      case 'pair-connexion': {
        const etat = donnees.etat as RTCPeerConnectionState;
        if (etat !== this.#connexion && ['new', 'connecting', 'connected', 'disconnected', 'failed', 'closed'].includes(etat)) {
          this.#connexion = etat;
          emettre(this, this.onconnectionstatechange, new Event('connectionstatechange'));
        }
        return;
      }
      case 'pair-canal':
        return this.#surCanal(donnees);
      case 'pair-messages':
        this.#lire();
        return;
      case 'pair-tampon-bas':
        this.#canal?.noterTampon(lireTampon(donnees));
        return;
    }
  }

  #surCanal(donnees: Record<string, unknown>): void {
    let canal = this.#canal;
    if (!canal) {
      // The peer opened it: announce it, then its opening, as a browser does.
      canal = new CanalHote(this, String(donnees.etiquette ?? ''), donnees.ordonne !== false);
      this.#canal = canal;
      const evenement = Object.assign(new Event('datachannel'), { channel: canal }) as EvenementCanal;
      emettre(this, this.ondatachannel, evenement);
    }
    const c = canal;
    if (donnees.etat === 'open') c.ouvrir();
    else if (donnees.etat === 'closed') {
      // Everything the peer sent before closing is delivered first.
      this.#lire();
      this.#lecture = this.#lecture.then(() => c.fermer());
    }
  }

  #lire(): void {
    this.#lecture = this.#lecture.then(() => this.#toutLire()).catch(() => {});
  }

  async #toutLire(): Promise<void> {
    for (;;) {
      if (this.#fermee) return;
      const r = (await this.#appeler('pair_lire', {})) as { messages?: unknown; reste?: unknown };
      const messages = Array.isArray(r?.messages) ? r.messages : [];
      for (const m of messages) {
        if (typeof m === 'string') this.#canal?.recevoir(m);
        else if (typeof (m as { octets?: unknown })?.octets === 'string') this.#canal?.recevoir(versOctets((m as { octets: string }).octets));
      }
      this.#canal?.noterTampon(lireTampon(r));
      if (r?.reste !== true) return;
    }
  }
}
