// The shell's panels, each wired from what the start-up hands over.
import { ouvrirCompte } from '../identite/compte';
import { enregistrerFichier, ouvrirAdresse, versionApplication } from '../hote/services';
import type { DependancesDonneesEleves } from '../donnees-eleves/dialogues';
import { brancherAvisConservation, brancherPanneauDonneesEleves } from '../donnees-eleves/panneau';
import { installerMiseAJour, verifierMiseAJour } from '../hote/mises-a-jour';
import { retirerAccueil } from '../accueil/accueil';
import { brancherSuiviExemple } from '../exemple/panneau-exemple';
import { brancherVisites } from '../parcours/brancher';
import { construirePied } from '../pied/pied';
import { brancherSauvegardes } from '../sauvegardes/panneau-sauvegardes';
import { suivreHauteur } from './hauteur';
import type { ContextePanneaux } from './contexte-panneaux';

export function brancherBoutonCompte(c: ContextePanneaux): void {
  const bouton = document.getElementById('bouton-compte');
  if (!bouton) return;
  bouton.hidden = false;
  bouton.addEventListener('click', () =>
    ouvrirCompte({
      acces: c.acces,
      changerMotDePasse: (ancien, nouveau) => c.coffre.changerMotDePasse(ancien, nouveau),
      version: () => versionApplication(c.hote),
      ouvrirAdresse: (adresse) => ouvrirAdresse(c.hote, adresse),
      demarrerParcours: c.demarrerParcours,
      agentUtilisateur: navigator.userAgent,
    }),
  );
}

export function brancherPanneauSauvegardes(c: ContextePanneaux): void {
  brancherSauvegardes({
    lister: () => c.coffre.listerSauvegardes(),
    restaurer: (nom) => c.coffre.restaurerSauvegarde(nom),
    enregistrerMaintenant: () => c.acces.enregistrerMaintenant(),
    recharger: () => c.acces.recharger(),
  });
}

export function brancherPied(c: ContextePanneaux): void {
  const pied = construirePied({
    version: () => versionApplication(c.hote),
    ouvrirAdresse: (adresse) => ouvrirAdresse(c.hote, adresse),
    verifier: () => verifierMiseAJour(c.hote),
    installer: () => installerMiseAJour(c.hote),
    enregistrerMaintenant: () => c.acces.enregistrerMaintenant(),
    ouvrirCompte: () => document.getElementById('bouton-compte')?.click(),
    agentUtilisateur: navigator.userAgent,
  });
  document.body.append(pied);
  suivreHauteur(pied, '--hauteur-pied');
}

const donneesEleves = (c: ContextePanneaux): DependancesDonneesEleves => ({
  lireEntrees: () => c.acces.lireEntrees(),
  remplacerEntrees: (entrees) => c.acces.remplacerEntrees(entrees),
  enregistrerFichier: (octets, nom) => enregistrerFichier(c.hote, octets, nom),
  aujourdhui: () => new Date(),
});

export const brancherDonneesEleves = (c: ContextePanneaux) => brancherPanneauDonneesEleves(donneesEleves(c));

export const brancherAvisRetention = (c: ContextePanneaux) => brancherAvisConservation(donneesEleves(c));

export const brancherExemple = (c: ContextePanneaux) =>
  brancherSuiviExemple({
    lireEntrees: () => c.acces.lireEntrees(),
    ecrireEntree: (cle, valeur) => c.acces.ecrireEntree(cle, valeur),
    remplacerEntrees: (entrees) => c.acces.remplacerEntrees(entrees),
    apresChargement: retirerAccueil,
  });

export function brancherParcours(c: ContextePanneaux): void {
  const visites = brancherVisites({
    lireEntrees: () => c.acces.lireEntrees(),
    ecrireEntree: (cle, valeur) => c.acces.ecrireEntree(cle, valeur),
  });
  c.demarrerParcours = (id) => visites.demarrer(id);
}
