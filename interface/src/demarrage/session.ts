// The session once the vault is open: the store, the identity, the assessment screens, then the
// panels in a fixed order. Loaded after the vault screens, which need none of it.
import type { CommandesCoffre } from '../hote/commandes-coffre';
import type { Hote } from '../hote/hote';
import { ecouterFermeture, enregistrerFichier, fermerFenetre, ouvrirDernierExport } from '../hote/services';
import { demanderIdentite } from '../identite/ecran-identite';
import { cleIdentite, ecrireIdentite, lireIdentite } from '../identite/identite';
import { creerAnnonceExport } from '../pont/annonce-export';
import { chargerEcransEvaluation } from '../pont/chargement';
import { creerTelechargements, installerPont } from '../pont/pont';
import { creerBandeauEnregistrement } from '../stockage/bandeau';
import { entreesVides, type Entrees } from '../stockage/entrees';
import { creerGestionnaire } from '../stockage/gestionnaire';
import { cleFiches } from '../stockage/journal';
import { Magasin } from '../stockage/magasin';
import { minuterieNavigateur, PlanificateurEnregistrement } from '../stockage/planificateur';
import { creerAcces } from './acces';
import type { ContextePanneaux, Panneau } from './contexte-panneaux';
import { creerFermeture } from './fermeture';
import { brancherBoutonEchange } from '../ecran-echange/bouton-echange';
import {
  brancherAvisRetention,
  brancherBoutonCompte,
  brancherDonneesEleves,
  brancherExemple,
  brancherPanneauSauvegardes,
  brancherParcours,
  brancherPied,
} from './panneaux';
import { brancherPanneauAccueil } from '../accueil/accueil';
import { chargerStyleEcrans } from './style-ecrans';

export const delaiEnregistrementMs = 400;

// The one place where panels are wired, in this order: exchange button, example-data tracking,
// student data, backups, retention notice, account button, footer, welcome panel (awaited), guided
// tour (last: it may start by itself).
const panneaux: Panneau[] = [
  brancherBoutonEchange,
  brancherExemple,
  brancherDonneesEleves,
  brancherPanneauSauvegardes,
  brancherAvisRetention,
  brancherBoutonCompte,
  brancherPied,
  brancherPanneauAccueil,
  brancherParcours,
];

// Their style sheet first, so that their first frame is already styled.
async function chargerEcrans(): Promise<void> {
  await chargerStyleEcrans();
  await chargerEcransEvaluation();
}

// In an ordinary browser: the assessment screens over a store that keeps nothing.
export async function demarrerSansHote(): Promise<void> {
  document.documentElement.classList.remove('coffre-ferme');
  const magasin = new Magasin(entreesVides(), () => undefined);
  const absent = async (): Promise<boolean> => {
    throw new Error("l'application de bureau est absente");
  };
  installerPont(magasin, creerTelechargements(absent, () => undefined));
  await chargerEcrans();
}

export async function ouvrirSession(hote: Hote, coffre: CommandesCoffre, entrees: Entrees): Promise<void> {
  const bandeau = creerBandeauEnregistrement();
  const planificateur = new PlanificateurEnregistrement(
    (e) => coffre.enregistrer(e),
    delaiEnregistrementMs,
    minuterieNavigateur,
    (issue) => bandeau.rapport(issue),
  );
  // Registered before the identity screen, so that the window still closes while it is shown.
  const fermeture = creerFermeture({
    vider: () => planificateur.vider(),
    fermer: () => fermerFenetre(hote),
    proposer: (erreur, choix) => bandeau.proposerFermeture(erreur, choix),
  });
  ecouterFermeture(hote, () => void fermeture());

  const lue = lireIdentite(entrees[cleIdentite]);
  const identite = { courante: lue ?? (await demanderIdentite()) };

  const maintenant = () => new Date();
  const magasin = new Magasin(
    entrees,
    creerGestionnaire({
      fichesInitiales: entrees[cleFiches] ?? null,
      nomCourant: () => identite.courante.nom,
      maintenant,
      planifier: (instantane) => planificateur.planifier(instantane),
    }),
  );
  if (!lue) magasin.setItem(cleIdentite, ecrireIdentite(identite.courante));

  document.documentElement.classList.remove('coffre-ferme');

  const annonce = creerAnnonceExport({ ouvrirDernierExport: () => ouvrirDernierExport(hote), minuterie: minuterieNavigateur });
  installerPont(magasin, creerTelechargements((octets, nom) => enregistrerFichier(hote, octets, nom), annonce));
  await chargerEcrans();

  const acces = creerAcces({ magasin, planificateur, identite, maintenant, recharger: () => location.reload() });
  const contexte: ContextePanneaux = { hote, coffre, magasin, acces };
  for (const brancher of panneaux) await brancher(contexte);
}
