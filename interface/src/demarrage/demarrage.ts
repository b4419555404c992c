// The interface's start-up, run at every page load: the vault, the identity, the store, the
// assessment screens, then the panels in a fixed order.
import { commandesCoffre, type CommandesCoffre } from '../hote/commandes-coffre';
import { hoteDisponible, type Hote } from '../hote/hote';
import { ecouterFermeture, enregistrerFichier, fermerFenetre, ouvrirDernierExport } from '../hote/services';
import { montrerEcransCoffre } from '../ecrans-coffre/ecrans-coffre';
import { demanderIdentite } from '../identite/ecran-identite';
import { cleIdentite, ecrireIdentite, lireIdentite } from '../identite/identite';
import { creerAnnonceExport } from '../pont/annonce-export';
import { chargerEcransEvaluation } from '../pont/chargement';
import { creerTelechargements, installerPont } from '../pont/pont';
import { creerBandeauEnregistrement } from '../stockage/bandeau';
import { entreesVides } from '../stockage/entrees';
import { creerGestionnaire } from '../stockage/gestionnaire';
import { cleFiches } from '../stockage/journal';
import { Magasin } from '../stockage/magasin';
import { minuterieNavigateur, PlanificateurEnregistrement } from '../stockage/planificateur';
import { creerAcces } from './acces';
import type { ContextePanneaux, Panneau } from './contexte-panneaux';
import { signalerEchecDemarrage } from './echec';
import { creerFermeture } from './fermeture';
import { brancherBoutonEchange } from '../ecran-echange/bouton-echange';
import { suivreHauteur } from './hauteur';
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

export const delaiEnregistrementMs = 400;

/** What every panel receives. */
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

export async function demarrer(): Promise<void> {
  suivreHauteur(document.getElementById('barre'), '--hauteur-barre');
  const hote = hoteDisponible();
  try {
    await (hote ? demarrerAvecHote(hote) : demarrerSansHote());
  } catch (erreur) {
    signalerEchecDemarrage(erreur);
  }
}

// In an ordinary browser: the assessment screens over a store that keeps nothing.
async function demarrerSansHote(): Promise<void> {
  document.documentElement.classList.remove('coffre-ferme');
  const magasin = new Magasin(entreesVides(), () => undefined);
  const absent = async (): Promise<boolean> => {
    throw new Error("l'application de bureau est absente");
  };
  installerPont(magasin, creerTelechargements(absent, () => undefined));
  await chargerEcransEvaluation();
}

async function demarrerAvecHote(hote: Hote): Promise<void> {
  const coffre = commandesCoffre(hote);
  const etat = await coffre.etat();
  const entrees = etat === 'ouvert' ? await coffre.lire() : await montrerEcransCoffre(etat, coffre);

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
  await chargerEcransEvaluation();

  const acces = creerAcces({ magasin, planificateur, identite, maintenant, recharger: () => location.reload() });
  const contexte: ContextePanneaux = { hote, coffre, magasin, acces };
  for (const brancher of panneaux) await brancher(contexte);
}
