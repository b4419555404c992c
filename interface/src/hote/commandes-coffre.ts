// The vault commands, each raising ErreurCoffre and no other error. Answers are checked before
// they are trusted: a wrong shape becomes the code the command's caller expects.
import { ErreurCoffre, versErreurCoffre, type CodeErreur } from './erreurs';
import type { Hote } from './hote';
import { lireSauvegardes, type Sauvegarde } from './sauvegardes';
import { entreesEnOrdre, versEntrees, type Entrees } from '../stockage/entrees';

export type EtatCoffre = 'absent' | 'verrouille' | 'ouvert';

export interface CommandesCoffre {
  etat(): Promise<EtatCoffre>;
  creer(motDePasse: string): Promise<string>;
  ouvrir(motDePasse: string): Promise<Entrees>;
  ouvrirParSecours(codeSecours: string, nouveauMotDePasse: string): Promise<Entrees>;
  lire(): Promise<Entrees>;
  enregistrer(entrees: Entrees): Promise<void>;
  changerMotDePasse(ancienMotDePasse: string, nouveauMotDePasse: string): Promise<void>;
  /** True when a vault was installed; anything else means the dialog was cancelled. */
  installer(): Promise<boolean>;
  listerSauvegardes(): Promise<Sauvegarde[]>;
  /** Replaces the vault by the backup `nom`, after setting the current one aside; the vault is then locked. */
  restaurerSauvegarde(nom: string): Promise<void>;
}

export function commandesCoffre(hote: Hote): CommandesCoffre {
  const appeler = async (nom: string, args?: Record<string, unknown>): Promise<unknown> => {
    try {
      return await hote.invoquer(nom, args);
    } catch (rejet) {
      throw versErreurCoffre(rejet);
    }
  };
  const carte = (valeur: unknown, sinon: CodeErreur): Entrees => {
    const entrees = versEntrees(valeur);
    if (!entrees) throw new ErreurCoffre(sinon);
    return entrees;
  };
  return {
    async etat() {
      const etat = await appeler('etat_coffre');
      if (etat === 'absent' || etat === 'verrouille' || etat === 'ouvert') return etat;
      throw new ErreurCoffre('interne');
    },
    async creer(motDePasse) {
      const reponse = await appeler('creer_coffre', { motDePasse });
      const code = typeof reponse === 'object' && reponse !== null ? (reponse as { codeSecours?: unknown }).codeSecours : undefined;
      if (typeof code !== 'string') throw new ErreurCoffre('interne');
      return code;
    },
    ouvrir: async (motDePasse) => carte(await appeler('ouvrir_coffre', { motDePasse }), 'fichier-illisible'),
    ouvrirParSecours: async (codeSecours, nouveauMotDePasse) =>
      carte(await appeler('ouvrir_coffre_par_secours', { codeSecours, nouveauMotDePasse }), 'fichier-illisible'),
    lire: async () => carte(await appeler('lire_coffre'), 'fichier-illisible'),
    async enregistrer(entrees) {
      await appeler('enregistrer_coffre', { entrees: entreesEnOrdre(entrees) });
    },
    async changerMotDePasse(ancienMotDePasse, nouveauMotDePasse) {
      await appeler('changer_mot_de_passe', { ancienMotDePasse, nouveauMotDePasse });
    },
    installer: async () => (await appeler('installer_coffre')) === true,
    async listerSauvegardes() {
      const liste = lireSauvegardes(await appeler('lister_sauvegardes'));
      if (!liste) throw new ErreurCoffre('interne');
      return liste;
    },
    async restaurerSauvegarde(nom) {
      await appeler('restaurer_sauvegarde', { nom });
    },
  };
}
