// The desktop host as the page sees it: window.orvelHote, installed before any page script.
export interface Hote {
  invoquer(nom: string, args?: Record<string, unknown>): Promise<unknown>;
  invoquerOctets(nom: string, octets: ArrayBuffer | Uint8Array, entetes: Record<string, string>): Promise<unknown>;
  ecouter(evenement: string, rappel: (donnees: unknown) => void): () => void;
}

declare global {
  interface Window {
    orvelHote?: Hote;
  }
}

export function hoteDisponible(): Hote | undefined {
  return window.orvelHote;
}
