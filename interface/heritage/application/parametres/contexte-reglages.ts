// What every pane of "Paramètres" reads and calls: its own module, so that no pane imports the tab.
import type { Etat } from '../etat/etat';

export interface ContexteReglages {
  etat: Etat;
  racine: HTMLElement;
  /** "Autre…" was chosen and no name typed yet. */
  autreChoisi: boolean;
  /** The modules switched off along with the last switch, told beside it. */
  noteModule: { cle: string; textes: string[] } | null;
  peindre(): void;
  annoncer(texte: string): void;
}
