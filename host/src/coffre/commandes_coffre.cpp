/*
 * Answers the state command from the session and the disk: "ouvert" while the session holds an
 * open vault, otherwise "verrouille" or "absent" depending on whether the vault folder holds the
 * vault file, and a refusal when no folder is known.
 */
#include "commandes/gestionnaires.hpp"
#include "depot/dossier.hpp"

namespace orvel::commandes {

Reponse etatCoffre(Contexte& ctx, const Appel&) {
  {
    // The session lock is held only to read whether a vault is open, and is released before the
    // disk is looked at.
    std::lock_guard lock(ctx.session.verrou);
    if (ctx.session.coffre) return Reponse::resultat("ouvert");
  }
  // Without a known folder the state cannot be read from the disk, so the command is refused.
  if (!ctx.dossierCoffre) return Reponse::rejet(ErreurCoffre::DisqueInaccessible);
  return Reponse::resultat(depot::fichierCoffreExiste(*ctx.dossierCoffre) ? "verrouille" : "absent");
}

}  // namespace orvel::commandes

// Answer "interne" until the vault layer is built.
namespace orvel::commandes {
Reponse creerCoffre(Contexte&, const Appel&) { return Reponse::rejet(ErreurCoffre::Interne); }
Reponse ouvrirCoffre(Contexte&, const Appel&) { return Reponse::rejet(ErreurCoffre::Interne); }
Reponse ouvrirCoffreParSecours(Contexte&, const Appel&) { return Reponse::rejet(ErreurCoffre::Interne); }
Reponse lireCoffre(Contexte&, const Appel&) { return Reponse::rejet(ErreurCoffre::Interne); }
Reponse enregistrerCoffre(Contexte&, const Appel&) { return Reponse::rejet(ErreurCoffre::Interne); }
Reponse changerMotDePasse(Contexte&, const Appel&) { return Reponse::rejet(ErreurCoffre::Interne); }
}  // namespace orvel::commandes
