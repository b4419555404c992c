// The one object through which the assessment screens reach the rest of the application.
import type { Stockage } from '../stockage/magasin';

export interface DemandeEnregistrement {
  /** The proposed file name, with its extension. */
  filename: string;
  data: string | Uint8Array | ArrayBuffer | Blob;
  /** True when the document holds students' names or results; only the exact value true counts. */
  eleves?: boolean;
}

export interface TelechargementsPont {
  /** Fails with an error whose `code` is "declined" when the user cancelled the dialog. */
  save(demande: DemandeEnregistrement): Promise<void>;
}

/** The readable referential of a diploma, or null when the establishment has no such diploma. */
export type ProjeterReferentiel = (diplomeId: string, versionId: string) => unknown;

export interface OrvelPont {
  stockage: Stockage;
  telechargements: TelechargementsPont;
  projeterReferentiel?: ProjeterReferentiel;
}

declare global {
  interface Window {
    orvelPont?: OrvelPont;
  }
}

export class EnregistrementAnnule extends Error {
  readonly code = 'declined';
  constructor() {
    super('enregistrement annulé');
    this.name = 'EnregistrementAnnule';
  }
}

async function versOctets(data: DemandeEnregistrement['data']): Promise<Uint8Array> {
  if (typeof data === 'string') return new TextEncoder().encode(data);
  if (data instanceof Uint8Array) return data;
  if (data instanceof ArrayBuffer) return new Uint8Array(data);
  return new Uint8Array(await (data as Blob).arrayBuffer());
}

/**
 * The save operation: bytes to the host, which shows the save dialog; `annoncer` is told of each
 * saved document.
 */
export function creerTelechargements(
  enregistrer: (octets: Uint8Array, nomFichier: string) => Promise<boolean>,
  annoncer: (nomFichier: string, eleves: boolean) => void,
): TelechargementsPont {
  return {
    async save(demande) {
      const octets = await versOctets(demande.data);
      if ((await enregistrer(octets, demande.filename)) !== true) throw new EnregistrementAnnule();
      annoncer(demande.filename, demande.eleves === true);
    },
  };
}

export function installerPont(stockage: Stockage, telechargements: TelechargementsPont): OrvelPont {
  const pont: OrvelPont = { stockage, telechargements };
  window.orvelPont = pont;
  return pont;
}
