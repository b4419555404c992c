// The vault commands, each raising ErreurCoffre and no other error. Answers are checked before
// they are trusted: a wrong shape becomes the code the command's caller expects.
import { ErreurCoffre, versErreurCoffre, type CodeErreur } from './erreurs';
import type { Hote } from './hote';
import { lireSauvegardes, type Sauvegarde } from './sauvegardes';
import { difference } from '../stockage/difference';
import { adopterEntrees, entreesDe, entreesEnOrdre, type Entrees } from '../stockage/entrees';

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

// The map the host last acknowledged, named by the token it gave for it: a save sends only what
// changed since. Strings are shared, not copied: keeping it costs the object alone.
interface Base {
  entrees: Entrees;
  jeton: string;
}

const jetonDe = (reponse: unknown): string | null => {
  const jeton = typeof reponse === 'object' && reponse !== null ? (reponse as { jeton?: unknown }).jeton : undefined;
  return typeof jeton === 'string' && jeton !== '' ? jeton : null;
};

export function commandesCoffre(hote: Hote): CommandesCoffre {
  let base: Base | null = null;
  const appeler = async (nom: string, args?: Record<string, unknown>): Promise<unknown> => {
    try {
      return await hote.invoquer(nom, args);
    } catch (rejet) {
      throw versErreurCoffre(rejet);
    }
  };
  // A map read comes with its token, and becomes the base of the next save: the answer's own
  // object, which nothing else holds; the caller gets a copy of its own.
  const carte = (valeur: unknown, sinon: CodeErreur): Entrees => {
    base = null;
    const jeton = jetonDe(valeur);
    const entrees = jeton ? adopterEntrees((valeur as { entrees?: unknown }).entrees) : null;
    if (!jeton || !entrees) throw new ErreurCoffre(sinon);
    base = { entrees, jeton };
    return entreesDe(Object.entries(entrees));
  };
  const enregistrerEntier = async (entrees: Entrees): Promise<void> => {
    base = null;
    const reponse = await appeler('enregistrer_coffre', { entrees: entreesEnOrdre(entrees), jeton: true });
    const jeton = jetonDe(reponse);
    if (jeton) base = { entrees, jeton };
  };
  // Only what changed since the acknowledged map; on any refusal (a base the host no longer
  // holds, a failed write) the whole map, so that no change is ever lost.
  const enregistrerDifference = async (depuis: Base, entrees: Entrees): Promise<boolean> => {
    base = null;
    try {
      const reponse = await hote.invoquer('modifier_coffre', { base: depuis.jeton, ...difference(depuis.entrees, entrees) });
      const jeton = jetonDe(reponse);
      if (!jeton) return false;
      base = { entrees, jeton };
      return true;
    } catch {
      return false;
    }
  };
  // The vault behind the host changed whole: the next save sends the whole map.
  const oublierBase = <T>(resultat: T): T => {
    base = null;
    return resultat;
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
    ouvrir: async (motDePasse) => carte(await appeler('ouvrir_coffre', { motDePasse, jeton: true }), 'fichier-illisible'),
    ouvrirParSecours: async (codeSecours, nouveauMotDePasse) =>
      carte(await appeler('ouvrir_coffre_par_secours', { codeSecours, nouveauMotDePasse, jeton: true }), 'fichier-illisible'),
    lire: async () => carte(await appeler('lire_coffre', { jeton: true }), 'fichier-illisible'),
    async enregistrer(entrees) {
      if (base && (await enregistrerDifference(base, entrees))) return;
      await enregistrerEntier(entrees);
    },
    async changerMotDePasse(ancienMotDePasse, nouveauMotDePasse) {
      oublierBase(await appeler('changer_mot_de_passe', { ancienMotDePasse, nouveauMotDePasse }));
    },
    installer: async () => oublierBase((await appeler('installer_coffre')) === true),
    async listerSauvegardes() {
      const liste = lireSauvegardes(await appeler('lister_sauvegardes'));
      if (!liste) throw new ErreurCoffre('interne');
      return liste;
    },
    async restaurerSauvegarde(nom) {
      oublierBase(await appeler('restaurer_sauvegarde', { nom }));
    },
  };
}
