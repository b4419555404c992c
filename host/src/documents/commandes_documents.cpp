// Answers "interne" until this layer is built.
#include "commandes/gestionnaires.hpp"

namespace orvel::commandes {

Reponse enregistrerFichier(Contexte&, const Appel&) { return Reponse::rejet(ErreurCoffre::Interne); }
Reponse ouvrirDernierExport(Contexte&, const Appel&) { return Reponse::rejet(ErreurCoffre::Interne); }

}  // namespace orvel::commandes
