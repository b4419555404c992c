#pragma once

#include "coffre/format.hpp"
#include "commandes/contexte.hpp"
#include "commandes/reponse.hpp"

namespace orvel::commandes {

// enregistrer_coffre for a map whose text is already canonical (checked by CarteCanonique), as a
// caller holding the call's text finds it: sealed as it is, no tree built. The same answers.
Reponse enregistrerCarte(Contexte& ctx, coffre::format::CarteCanonique carte);

}  // namespace orvel::commandes
