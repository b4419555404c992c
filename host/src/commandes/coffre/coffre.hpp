#pragma once

#include <optional>
#include <string_view>

#include "coffre/format.hpp"
#include "commandes/contexte.hpp"
#include "commandes/reponse.hpp"

namespace orvel::commandes {

// enregistrer_coffre for a map whose text is already canonical (checked by CarteCanonique), as a
// caller holding the call's text finds it: sealed as it is, no tree built. The same answers.
Reponse enregistrerCarte(Contexte& ctx, coffre::format::CarteCanonique carte);

// The same from a map's text not checked yet, checked while it is sealed. Nothing (and nothing
// written) when the text is not canonical or the vault is not open, for the caller to take the
// ordinary way, which gives every refusal.
std::optional<Reponse> enregistrerTexteCarte(Contexte& ctx, std::string_view texte);

}  // namespace orvel::commandes
