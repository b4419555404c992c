// Answers "interne" until this layer is built.
#include "commandes/gestionnaires.hpp"

namespace orvel::commandes {

// Each handler ignores its context and call, so every caller gets the same ErreurCoffre::Interne
// rejection whatever it sends.
Reponse ouvrirFichierEchange(Contexte&, const Appel&) { return Reponse::rejet(ErreurCoffre::Interne); }
Reponse enregistrerFichierProtege(Contexte&, const Appel&) { return Reponse::rejet(ErreurCoffre::Interne); }
Reponse protegerTexteEchange(Contexte&, const Appel&) { return Reponse::rejet(ErreurCoffre::Interne); }
Reponse dechiffrerFichierEchange(Contexte&, const Appel&) { return Reponse::rejet(ErreurCoffre::Interne); }

}  // namespace orvel::commandes
