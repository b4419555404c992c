// The host commands of the exchange and of the transfer file. Vault-style failures become
// ErreurCoffre; a cancelled host dialog is an answer (false, null), never an error.
import { ErreurCoffre, versErreurCoffre } from './erreurs';
import type { Hote } from './hote';
import { enregistrerFichier } from './services';

export interface CommandesEchange {
  /** The chosen file's text, or null when the dialog was cancelled. */
  ouvrirFichierEchange(): Promise<string | null>;
  /** The plain package file; true when written. Rejects with an Error (the host's message). */
  enregistrerFichier(octets: Uint8Array, nomFichier: string): Promise<boolean>;
  enregistrerFichierProtege(nomPropose: string, texte: string, motDePasse: string): Promise<boolean>;
  protegerTexte(texte: string, motDePasse: string): Promise<string>;
  dechiffrerFichier(fichier: string, motDePasse: string): Promise<string>;
  /** The transfer file; true when written. */
  exporterCoffre(): Promise<boolean>;
}

export function commandesEchange(hote: Hote): CommandesEchange {
  const appeler = async (nom: string, args?: Record<string, unknown>): Promise<unknown> => {
    try {
      return await hote.invoquer(nom, args);
    } catch (rejet) {
      throw versErreurCoffre(rejet);
    }
  };
  const texte = (valeur: unknown): string => {
    if (typeof valeur !== 'string') throw new ErreurCoffre('interne');
    return valeur;
  };
  return {
    async ouvrirFichierEchange() {
      const reponse = await appeler('ouvrir_fichier_echange');
      return reponse === null ? null : texte(reponse);
    },
    enregistrerFichier: (octets, nomFichier) => enregistrerFichier(hote, octets, nomFichier),
    enregistrerFichierProtege: async (nomPropose, texteP, motDePasse) =>
      (await appeler('enregistrer_fichier_protege', { nomPropose, texte: texteP, motDePasse })) === true,
    protegerTexte: async (texteP, motDePasse) => texte(await appeler('proteger_texte_echange', { texte: texteP, motDePasse })),
    dechiffrerFichier: async (fichier, motDePasse) => texte(await appeler('dechiffrer_fichier_echange', { fichier, motDePasse })),
    exporterCoffre: async () => (await appeler('exporter_coffre')) === true,
  };
}
