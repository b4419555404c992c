// The host's services beyond the vault: version, browser, window close, documents.
import type { Hote } from './hote';

/** The application's version, or an empty text when the host cannot say. */
export async function versionApplication(hote: Hote): Promise<string> {
  try {
    const v = await hote.invoquer('version_application');
    return typeof v === 'string' ? v : '';
  } catch {
    return '';
  }
}

export async function ouvrirAdresse(hote: Hote, adresse: string): Promise<void> {
  await hote.invoquer('ouvrir_adresse', { adresse });
}

/** Calls `surDemande` each time the user asks to close the window; the window stays until `fermerFenetre`. */
export function ecouterFermeture(hote: Hote, surDemande: () => void): () => void {
  return hote.ecouter('fermeture-demandee', () => surDemande());
}

export async function fermerFenetre(hote: Hote): Promise<void> {
  await hote.invoquer('fermer_fenetre');
}

// The document commands reject with a French message: as an Error, so that callers can show it.
const enErreur = (rejet: unknown) => (rejet instanceof Error ? rejet : new Error(String(rejet)));

/** True when written, false when the user cancelled the save dialog. */
export async function enregistrerFichier(hote: Hote, octets: Uint8Array, nomFichier: string): Promise<boolean> {
  try {
    return (await hote.invoquerOctets('enregistrer_fichier', octets, { 'x-nom-fichier': encodeURIComponent(nomFichier) })) === true;
  } catch (rejet) {
    throw enErreur(rejet);
  }
}

export async function ouvrirDernierExport(hote: Hote): Promise<void> {
  try {
    await hote.invoquer('ouvrir_dernier_export');
  } catch (rejet) {
    throw enErreur(rejet);
  }
}
