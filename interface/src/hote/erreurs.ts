// The host's error codes (the same list, in the same order, as host/src/base/erreurs.hpp) and the
// one French message shown for each.
export const codesErreur = [
  'mot-de-passe-trop-court',
  'acces-refuse',
  'fichier-illisible',
  'version-inconnue',
  'coffre-deja-present',
  'coffre-absent',
  'coffre-verrouille',
  'disque-inaccessible',
  'fichier-trop-volumineux',
  'sauvegarde-inconnue',
  'base-perimee',
  'modification-invalide',
  'interne',
  'adresse-non-autorisee',
  'ouverture-impossible',
  'fenetre-absente',
  'mise-a-jour-impossible',
  'connexion-inconnue',
  'connexion-fermee',
  'connexions-trop-nombreuses',
  'description-refusee',
  'webrtc-indisponible',
  'canal-deja-ouvert',
  'canal-impossible',
  'canal-absent',
  'envoi-impossible',
] as const;

export type CodeErreur = (typeof codesErreur)[number];

const messages: Readonly<Record<CodeErreur, string>> = {
  'mot-de-passe-trop-court': 'Le mot de passe doit compter au moins 8 caractères.',
  'acces-refuse': 'Mot de passe ou code de secours incorrect.',
  'fichier-illisible':
    "Ce fichier de données est illisible, endommagé, ou n'est pas un fichier ORVEL. Pour vos propres données, des copies quotidiennes se trouvent dans le dossier « sauvegardes ».",
  'version-inconnue':
    "Ces données ont été enregistrées par une version plus récente de ORVEL. Mettez l'application à jour pour les ouvrir.",
  'coffre-deja-present': "Des données protégées existent déjà sur cet ordinateur. Relancez l'application.",
  'coffre-absent': "Aucune donnée protégée n'a été trouvée sur cet ordinateur. Relancez l'application.",
  'coffre-verrouille': "Les données sont verrouillées. Relancez l'application.",
  'disque-inaccessible': "Impossible de lire ou d'écrire sur le disque. Vérifiez l'espace libre et réessayez.",
  'fichier-trop-volumineux': "Ce fichier est trop volumineux pour être un fichier d'échange ORVEL.",
  'sauvegarde-inconnue': "Cette sauvegarde n'est plus disponible. La liste a été mise à jour : choisissez-en une autre.",
  // Never shown: a save refused so answers, and the page then sends the whole map.
  'base-perimee': "Les données ont changé depuis le dernier enregistrement. Réessayez.",
  'modification-invalide': "L'enregistrement n'a pas pu être appliqué. Réessayez.",
  interne: "Une erreur inattendue s'est produite. Réessayez.",
  'adresse-non-autorisee': 'Cette adresse ne peut pas être ouverte depuis ORVEL.',
  'ouverture-impossible': "Impossible d'ouvrir cette page : aucune application ne l'a acceptée. Réessayez.",
  'fenetre-absente': "Cette action demande la fenêtre de l'application.",
  'mise-a-jour-impossible': "La mise à jour n'a pas pu être installée. Réessayez plus tard.",
  'connexion-inconnue': "La connexion avec l'autre ordinateur n'existe plus. Recommencez l'échange.",
  'connexion-fermee': "La connexion avec l'autre ordinateur a été fermée. Recommencez l'échange.",
  'connexions-trop-nombreuses': "Trop d'échanges directs sont ouverts. Fermez-en un et réessayez.",
  'description-refusee': "L'autre ordinateur a envoyé une réponse illisible. Recommencez l'échange.",
  'webrtc-indisponible': "L'échange direct n'est pas disponible sur cet ordinateur. Échangez par fichier.",
  'canal-deja-ouvert': 'Cet échange direct est déjà en cours.',
  'canal-impossible': "L'échange direct n'a pas pu commencer. Recommencez l'échange.",
  'canal-absent': "La connexion avec l'autre ordinateur n'est pas ouverte. Recommencez l'échange.",
  'envoi-impossible': "L'envoi vers l'autre ordinateur a échoué. Recommencez l'échange.",
};

export class ErreurCoffre extends Error {
  constructor(readonly code: CodeErreur) {
    super('erreur du coffre : ' + code);
    this.name = 'ErreurCoffre';
  }
}

function estCode(valeur: unknown): valeur is CodeErreur {
  return typeof valeur === 'string' && (codesErreur as readonly string[]).includes(valeur);
}

/** A host rejection as a vault error: anything but one of the codes is `interne`. */
export function versErreurCoffre(rejet: unknown): ErreurCoffre {
  if (rejet instanceof ErreurCoffre) return rejet;
  return new ErreurCoffre(estCode(rejet) ? rejet : 'interne');
}

/** The message the teacher reads for any failure. */
export function messageErreur(erreur: unknown): string {
  return messages[erreur instanceof ErreurCoffre ? erreur.code : 'interne'];
}
