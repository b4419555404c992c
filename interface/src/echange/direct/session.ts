// The two sides of a direct exchange over one peer connection and one ordered data channel. Every
// wait ends on the first of its condition, its time-out, the channel closing, or `fermer`.
import type { CanalPair, ConfigurationPair, ConnexionPair } from '../pair/types';
import { ecrireCode, lireCode } from './code';
import { messageRecu, messageRefus, messagesEnvoi, RecepteurMorceaux } from './morceaux';

export type CodeErreurDirect =
  | 'indisponible'
  | 'code-invalide'
  | 'autre-seance'
  | 'delai-depasse'
  | 'connexion-impossible'
  | 'transfert-interrompu'
  | 'contenu-refuse'
  | 'annule';

export class ErreurDirect extends Error {
  constructor(
    readonly code: CodeErreurDirect,
    readonly detail?: string,
  ) {
    super('échange en direct : ' + code + (detail ? ' (' + detail + ')' : ''));
    this.name = 'ErreurDirect';
  }
}

export interface Delais {
  rassemblement: number;
  attenteCorrespondant: number;
  connexion: number;
  inactivite: number;
  tampon: number;
  reponse: number;
  fermeture: number;
}

export const delaisDirect: Delais = {
  rassemblement: 10_000,
  attenteCorrespondant: 900_000,
  connexion: 30_000,
  inactivite: 60_000,
  tampon: 60_000,
  reponse: 60_000,
  fermeture: 2_000,
};

export interface ParametresDirect {
  serveursStun: readonly string[];
  creerConnexion(configuration: ConfigurationPair): ConnexionPair | 'indisponible';
  nouvelleSeance?: () => string;
  delais?: Delais;
}

export type Progres = (fait: number, total: number) => void;

const etiquetteCanal = 'orvel-echange';
const tamponHaut = 1_048_576;
const tamponBas = 65_536;
const motifStun = /^stun:[A-Za-z0-9.-]+(:\d{1,5})?$/;

export function configuration(serveursStun: readonly string[]): ConfigurationPair {
  return { iceServers: serveursStun.filter((u) => motifStun.test(u)).map((urls) => ({ urls })), iceTransportPolicy: 'all' };
}

// The waits of one session, all cancelled together.
class Attentes {
  #annulations = new Set<() => void>();
  #annule = false;

  attendre<T>(
    delaiMs: number,
    surDelai: () => ErreurDirect,
    demarrer: (ok: (v: T) => void, ko: (e: ErreurDirect) => void) => (() => void) | void,
  ): Promise<T> {
    return new Promise<T>((resolve, reject) => {
      if (this.#annule) return reject(new ErreurDirect('annule'));
      let fini = false;
      let nettoyer: (() => void) | void;
      const finir = (action: () => void) => {
        if (fini) return;
        fini = true;
        clearTimeout(minuterie);
        this.#annulations.delete(annuler);
        nettoyer?.();
        action();
      };
      const annuler = () => finir(() => reject(new ErreurDirect('annule')));
      this.#annulations.add(annuler);
      const minuterie = setTimeout(() => finir(() => reject(surDelai())), delaiMs);
      nettoyer = demarrer(
        (v) => finir(() => resolve(v)),
        (e) => finir(() => reject(e)),
      );
    });
  }

  get annule() {
    return this.#annule;
  }

  annuler(): void {
    this.#annule = true;
    for (const a of [...this.#annulations]) a();
  }
}

function ecouter(cible: EventTarget, type: string, rappel: (e: Event) => void): () => void {
  cible.addEventListener(type, rappel);
  return () => cible.removeEventListener(type, rappel);
}

// Gathering goes on at most this long; then the candidates found so far are used.
async function descriptionRassemblee(connexion: ConnexionPair, attentes: Attentes, delais: Delais): Promise<string> {
  await attentes
    .attendre<void>(delais.rassemblement, () => new ErreurDirect('delai-depasse'), (ok) => {
      if (connexion.iceGatheringState === 'complete') return ok();
      return ecouter(connexion, 'icegatheringstatechange', () => connexion.iceGatheringState === 'complete' && ok());
    })
    .catch((e: ErreurDirect) => {
      if (e.code === 'annule') throw e;
    });
  const sdp = connexion.localDescription?.sdp ?? '';
  if (sdp === '') throw new ErreurDirect('connexion-impossible');
  return sdp;
}

function canalOuvert(canal: CanalPair, connexion: ConnexionPair, attentes: Attentes, delais: Delais): Promise<void> {
  const impossible = () => new ErreurDirect('connexion-impossible');
  return attentes.attendre<void>(delais.connexion, impossible, (ok, ko) => {
    if (canal.readyState === 'open') return ok();
    const etat = () => (connexion.connectionState === 'failed' || connexion.connectionState === 'closed') && ko(impossible());
    const arrets = [ecouter(canal, 'open', () => ok()), ecouter(canal, 'close', () => ko(impossible())), ecouter(connexion, 'connectionstatechange', etat)];
    return () => arrets.forEach((a) => a());
  });
}

const enErreurDirect = (e: unknown, code: CodeErreurDirect): ErreurDirect => (e instanceof ErreurDirect ? e : new ErreurDirect(code));

export class SessionEnvoi {
  readonly #attentes = new Attentes();
  #reponseAppliquee = false;

  private constructor(
    private readonly connexion: ConnexionPair,
    private readonly canal: CanalPair,
    private readonly seance: string,
    readonly invitation: string,
    private readonly delais: Delais,
  ) {}

  static async preparer(p: ParametresDirect): Promise<SessionEnvoi> {
    const delais = p.delais ?? delaisDirect;
    const connexion = p.creerConnexion(configuration(p.serveursStun));
    if (connexion === 'indisponible') throw new ErreurDirect('indisponible');
    try {
      const canal = connexion.createDataChannel(etiquetteCanal, { ordered: true });
      const seance = (p.nouvelleSeance ?? (() => crypto.randomUUID()))();
      await connexion.setLocalDescription(await connexion.createOffer());
      const d = await descriptionRassemblee(connexion, new Attentes(), delais);
      return new SessionEnvoi(connexion, canal, seance, ecrireCode({ r: 'invitation', s: seance, d }), delais);
    } catch (e) {
      connexion.close();
      throw enErreurDirect(e, 'connexion-impossible');
    }
  }

  /** Resolves once the colleague acknowledged the whole text. */
  async envoyer(reponse: string, texte: string, progres: Progres): Promise<void> {
    const attentes = this.#attentes;
    if (attentes.annule) throw new ErreurDirect('annule');
    if (!this.#reponseAppliquee) {
      const code = lireCode(reponse, 'reponse');
      if ('erreur' in code) throw new ErreurDirect('code-invalide', code.erreur);
      if (code.s !== this.seance) throw new ErreurDirect('autre-seance');
      try {
        await this.connexion.setRemoteDescription({ type: 'answer', sdp: code.d });
      } catch {
        // The offer stays in place: another answer can still be applied.
        throw new ErreurDirect('code-invalide', 'illisible');
      }
      this.#reponseAppliquee = true;
    }
    const { canal, connexion, delais } = this;
    await canalOuvert(canal, connexion, attentes, delais);

    // Only the two exact answers count; anything else the peer sends is ignored, never kept.
    let reponseRecue: 'recu' | 'refus' | null = null;
    const signaler = new EventTarget();
    const arret = ecouter(canal, 'message', (e) => {
      const data = (e as MessageEvent).data;
      if (reponseRecue || typeof data !== 'string') return;
      if (data === messageRecu) reponseRecue = 'recu';
      else if (data === messageRefus) reponseRecue = 'refus';
      else return;
      signaler.dispatchEvent(new Event('reponse'));
    });
    const interrompu = () => new ErreurDirect('transfert-interrompu');
    try {
      canal.bufferedAmountLowThreshold = tamponBas;
      const messages = messagesEnvoi(texte);
      const pieces = messages.length - 2;
      for (let i = 0; i < messages.length; i++) {
        if (reponseRecue === 'refus') break;
        if (canal.bufferedAmount > tamponHaut)
          await attentes.attendre<void>(delais.tampon, interrompu, (ok, ko) => {
            const verifier = () => canal.bufferedAmount <= tamponBas && ok();
            const arrets = [ecouter(canal, 'bufferedamountlow', verifier), ecouter(canal, 'close', () => ko(interrompu()))];
            verifier();
            return () => arrets.forEach((a) => a());
          });
        if (canal.readyState !== 'open') throw interrompu();
        try {
          canal.send(messages[i]!);
        } catch {
          throw interrompu();
        }
        progres(Math.min(i, pieces), pieces);
      }
      const fin = await attentes.attendre<'recu' | 'refus'>(delais.reponse, interrompu, (ok, ko) => {
        if (reponseRecue) return ok(reponseRecue);
        const arrets = [ecouter(signaler, 'reponse', () => ok(reponseRecue!)), ecouter(canal, 'close', () => ko(interrompu()))];
        return () => arrets.forEach((a) => a());
      });
      if (fin === 'refus') throw new ErreurDirect('contenu-refuse');
    } finally {
      arret();
    }
  }

  fermer(): void {
    this.#attentes.annuler();
    this.canal.close();
    this.connexion.close();
  }
}

export class SessionReception {
  readonly #attentes = new Attentes();
  #canal: CanalPair | null = null;
  #repondu = false;
  readonly #enAttente: unknown[] = [];
  readonly #arrivees = new EventTarget();

  private constructor(
    private readonly connexion: ConnexionPair,
    private readonly delais: Delais,
  ) {
    // Held from the first moment, so that the header can never be lost before `recevoir` runs.
    const arret = ecouter(connexion, 'datachannel', (e) => {
      if (this.#canal) return;
      arret();
      const canal = (e as Event & { channel: CanalPair }).channel;
      this.#canal = canal;
      ecouter(canal, 'message', (m) => {
        if (this.#attentes.annule) return; // closing: nothing more is read
        this.#enAttente.push((m as MessageEvent).data);
        this.#arrivees.dispatchEvent(new Event('message'));
      });
      this.#arrivees.dispatchEvent(new Event('canal'));
    });
  }

  reponse = '';

  /** Before a session exists, a bad invitation is `code-invalide` and nothing needs closing. */
  static async rejoindre(invitation: string, p: ParametresDirect): Promise<SessionReception> {
    const code = lireCode(invitation, 'invitation');
    if ('erreur' in code) throw new ErreurDirect('code-invalide', code.erreur);
    const delais = p.delais ?? delaisDirect;
    const connexion = p.creerConnexion(configuration(p.serveursStun));
    if (connexion === 'indisponible') throw new ErreurDirect('indisponible');
    const session = new SessionReception(connexion, delais);
    try {
      try {
        await connexion.setRemoteDescription({ type: 'offer', sdp: code.d });
      } catch {
        throw new ErreurDirect('code-invalide', 'illisible');
      }
      await connexion.setLocalDescription(await connexion.createAnswer());
      const d = await descriptionRassemblee(connexion, session.#attentes, delais);
      session.reponse = ecrireCode({ r: 'reponse', s: code.s, d });
      return session;
    } catch (e) {
      connexion.close();
      throw enErreurDirect(e, 'connexion-impossible');
    }
  }

  async recevoir(progres: Progres): Promise<string> {
    const attentes = this.#attentes;
    const { connexion, delais } = this;
    const canal = await attentes.attendre<CanalPair>(delais.attenteCorrespondant, () => new ErreurDirect('delai-depasse'), (ok) => {
      if (this.#canal) return ok(this.#canal);
      return ecouter(this.#arrivees, 'canal', () => ok(this.#canal!));
    });
    await canalOuvert(canal, connexion, attentes, delais);
    const recepteur = new RecepteurMorceaux();
    const interrompu = () => new ErreurDirect('transfert-interrompu');
    // One wait per message: the inactivity time-out starts again at each one.
    for (;;) {
      const donnees = await attentes.attendre<unknown>(delais.inactivite, interrompu, (ok, ko) => {
        if (this.#enAttente.length) return ok(this.#enAttente.shift());
        if (canal.readyState !== 'open') return ko(interrompu());
        const arrets = [
          ecouter(this.#arrivees, 'message', () => ok(this.#enAttente.shift())),
          ecouter(canal, 'close', () => ko(interrompu())),
        ];
        return () => arrets.forEach((a) => a());
      });
      const etat = recepteur.recevoir(donnees);
      if (etat.etat === 'en-cours') progres(etat.recus, etat.annonces);
      else if (etat.etat === 'complet') {
        this.#envoyer(messageRecu);
        return etat.texte;
      } else {
        this.#envoyer(messageRefus);
        throw new ErreurDirect('contenu-refuse', etat.erreur);
      }
    }
  }

  #envoyer(message: string): void {
    try {
      if (this.#canal?.readyState === 'open') {
        this.#canal.send(message);
        this.#repondu = true;
      }
    } catch {
      // The sender then sees the channel close.
    }
  }

  /**
   * Once answered, the sender closes first, as soon as it has read the answer: a close from here
   * can overtake that answer on the sender's computer, and webrtcbin drops what a peer's reset
   * overtakes. A failed connection ends the wait early; a silent sender gets as long as a sender
   * waits for an answer. Then, or without an answer, what is buffered leaves, the channel closes,
   * and the connection goes once the channel has closed, or after a while.
   */
  fermer(): void {
    this.#attentes.annuler();
    this.#enAttente.length = 0;
    const canal = this.#canal;
    const { connexion, delais } = this;
    if (!canal || canal.readyState === 'closed') return connexion.close();
    let fait = false;
    let minuterie: ReturnType<typeof setTimeout> | undefined;
    const arrets = [
      ecouter(canal, 'close', fin),
      ecouter(connexion, 'connectionstatechange', () => (connexion.connectionState === 'failed' || connexion.connectionState === 'closed') && fin()),
    ];
    if (this.#repondu && canal.readyState === 'open') minuterie = setTimeout(fermerCanal, delais.reponse);
    else fermerCanal();
    function fermerCanal() {
      minuterie = setTimeout(fin, delais.fermeture);
      if (canal!.readyState !== 'open' || canal!.bufferedAmount === 0) return canal!.close();
      canal!.bufferedAmountLowThreshold = 0;
      arrets.push(ecouter(canal!, 'bufferedamountlow', () => canal!.close()));
    }
    function fin() {
      if (fait) return;
      fait = true;
      clearTimeout(minuterie);
      arrets.forEach((a) => a());
      canal!.close();
      connexion.close();
    }
  }
}
