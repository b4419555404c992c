// Answers "interne" until this layer is built.
#include "commandes/gestionnaires.hpp"

namespace orvel::commandes {

// Each of these four handlers matches the Gestionnaire signature, ignores both of its arguments
// and always answers a rejection with ErreurCoffre::Interne.
Reponse listerSauvegardes(Contexte&, const Appel&) { return Reponse::rejet(ErreurCoffre::Interne); }
Reponse restaurerSauvegarde(Contexte&, const Appel&) { return Reponse::rejet(ErreurCoffre::Interne); }
Reponse exporterCoffre(Contexte&, const Appel&) { return Reponse::rejet(ErreurCoffre::Interne); }
Reponse installerCoffre(Contexte&, const Appel&) { return Reponse::rejet(ErreurCoffre::Interne); }

}  // namespace orvel::commandes
