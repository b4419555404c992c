// The text on the data channel: a header, pieces of at most 2,000 code units that never split a
// surrogate pair, and an end; and the receiver's strict reassembly of them.
import { crc32Utf16 } from '../../commun/crc32';

export const taillePiece = 2000;
export const tailleMaximaleTexte = 20_971_520;
const longueurMessageMaximale = 16_384;

const estHaute = (u: number) => u >= 0xd800 && u <= 0xdbff;
const estBasse = (u: number) => u >= 0xdc00 && u <= 0xdfff;

export function decouper(texte: string): string[] {
  const pieces: string[] = [];
  let debut = 0;
  while (debut < texte.length) {
    let fin = Math.min(debut + taillePiece, texte.length);
    if (fin < texte.length && estHaute(texte.charCodeAt(fin - 1)) && estBasse(texte.charCodeAt(fin))) fin--;
    pieces.push(texte.slice(debut, fin));
    debut = fin;
  }
  return pieces;
}

/** Every message to send, in order: header, pieces, end. */
export function messagesEnvoi(texte: string): string[] {
  const pieces = decouper(texte);
  return [
    JSON.stringify({ t: 'debut', taille: texte.length, morceaux: pieces.length, controle: crc32Utf16(texte) }),
    ...pieces.map((d, n) => JSON.stringify({ t: 'morceau', n, d })),
    JSON.stringify({ t: 'fin' }),
  ];
}

export const messageRecu = '{"t":"recu"}';
export const messageRefus = '{"t":"refus"}';

export type ErreurReassemblage = 'message-invalide' | 'trop-volumineux' | 'incomplet';

export type EtatReception =
  | { etat: 'en-cours'; recus: number; annonces: number }
  | { etat: 'complet'; texte: string }
  | { etat: 'erreur'; erreur: ErreurReassemblage };

const entierSur = (v: unknown): v is number => Number.isSafeInteger(v) && (v as number) >= 0;

type Message = { t: 'debut'; taille: number; morceaux: number; controle: string } | { t: 'morceau'; n: number; d: string } | { t: 'fin' };

function lireMessage(brut: unknown): Message | null {
  if (typeof brut !== 'string' || brut.length > longueurMessageMaximale) return null;
  let v: unknown;
  try {
    v = JSON.parse(brut);
  } catch {
    return null;
  }
  if (typeof v !== 'object' || v === null || Array.isArray(v)) return null;
  const m = v as Record<string, unknown>;
  if (m.t === 'debut' && entierSur(m.taille) && entierSur(m.morceaux) && typeof m.controle === 'string')
    return { t: 'debut', taille: m.taille, morceaux: m.morceaux, controle: m.controle };
  if (m.t === 'morceau' && entierSur(m.n) && typeof m.d === 'string' && m.d.length <= taillePiece) return { t: 'morceau', n: m.n, d: m.d };
  if (m.t === 'fin') return { t: 'fin' };
  return null;
}

export class RecepteurMorceaux {
  #entete: { taille: number; morceaux: number; controle: string } | null = null;
  #pieces: string[] = [];
  #longueur = 0;
  #fini = false;

  constructor(private readonly tailleMaximale = tailleMaximaleTexte) {}

  #finir(etat: EtatReception): EtatReception {
    this.#fini = true;
    this.#pieces = [];
    return etat;
  }

  recevoir(brut: unknown): EtatReception {
    const invalide = (): EtatReception => this.#finir({ etat: 'erreur', erreur: 'message-invalide' });
    if (this.#fini) return { etat: 'erreur', erreur: 'message-invalide' };
    const m = lireMessage(brut);
    if (!m) return invalide();
    if (m.t === 'debut') {
      if (this.#entete) return invalide();
      if (m.taille > this.tailleMaximale) return this.#finir({ etat: 'erreur', erreur: 'trop-volumineux' });
      const minimum = Math.ceil(m.taille / taillePiece);
      if (m.morceaux < minimum || m.morceaux > Math.max(m.taille, minimum)) return invalide();
      this.#entete = m;
      return { etat: 'en-cours', recus: 0, annonces: m.morceaux };
    }
    const entete = this.#entete;
    if (!entete) return invalide();
    if (m.t === 'morceau') {
      if (m.n !== this.#pieces.length || m.n >= entete.morceaux) return invalide();
      if (this.#longueur + m.d.length > entete.taille) return this.#finir({ etat: 'erreur', erreur: 'incomplet' });
      this.#pieces.push(m.d);
      this.#longueur += m.d.length;
      return { etat: 'en-cours', recus: this.#pieces.length, annonces: entete.morceaux };
    }
    const texte = this.#pieces.join('');
    const complet =
      this.#pieces.length === entete.morceaux && texte.length === entete.taille && crc32Utf16(texte) === entete.controle.toLowerCase();
    return this.#finir(complet ? { etat: 'complet', texte } : { etat: 'erreur', erreur: 'incomplet' });
  }
}
