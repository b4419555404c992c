#pragma once

#include "commandes/contexte.hpp"
#include "commandes/reponse.hpp"

// The handlers behind the command table, one group per layer.
namespace orvel::commandes {

// Vault session
Reponse etatCoffre(Contexte&, const Appel&);
Reponse creerCoffre(Contexte&, const Appel&);
Reponse ouvrirCoffre(Contexte&, const Appel&);
Reponse ouvrirCoffreParSecours(Contexte&, const Appel&);
Reponse lireCoffre(Contexte&, const Appel&);
Reponse enregistrerCoffre(Contexte&, const Appel&);
Reponse modifierCoffre(Contexte&, const Appel&);
Reponse changerMotDePasse(Contexte&, const Appel&);

// Backups and transfer
Reponse listerSauvegardes(Contexte&, const Appel&);
Reponse restaurerSauvegarde(Contexte&, const Appel&);
Reponse exporterCoffre(Contexte&, const Appel&);
Reponse installerCoffre(Contexte&, const Appel&);

// Exchange files
Reponse ouvrirFichierEchange(Contexte&, const Appel&);
Reponse enregistrerFichierProtege(Contexte&, const Appel&);
Reponse protegerTexteEchange(Contexte&, const Appel&);
Reponse dechiffrerFichierEchange(Contexte&, const Appel&);

// Documents
// A raw body as it is, or a JSON array of integers from 0 to 255; nothing for any other body.
std::optional<std::vector<unsigned char>> contenuDuCorps(const Corps* corps);
Reponse enregistrerFichier(Contexte&, const Appel&);
Reponse ouvrirDernierExport(Contexte&, const Appel&);

// Host services
Reponse versionApplication(Contexte&, const Appel&);
Reponse ouvrirAdresse(Contexte&, const Appel&);
Reponse fermerFenetre(Contexte&, const Appel&);
Reponse redemarrerApplication(Contexte&, const Appel&);

// Updates
Reponse verifierMiseAJour(Contexte&, const Appel&);
Reponse installerMiseAJour(Contexte&, const Appel&);

// Direct-exchange data channel
Reponse pairCreer(Contexte&, const Appel&);
Reponse pairCanal(Contexte&, const Appel&);
Reponse pairOffre(Contexte&, const Appel&);
Reponse pairReponse(Contexte&, const Appel&);
Reponse pairDescriptionLocale(Contexte&, const Appel&);
Reponse pairDescriptionDistante(Contexte&, const Appel&);
Reponse pairEnvoyer(Contexte&, const Appel&);
Reponse pairLire(Contexte&, const Appel&);
Reponse pairSeuil(Contexte&, const Appel&);
Reponse pairFermerCanal(Contexte&, const Appel&);
Reponse pairFermer(Contexte&, const Appel&);
Reponse pairVerifierStun(Contexte&, const Appel&);

}  // namespace orvel::commandes
