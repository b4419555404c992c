#pragma once

#include <optional>
#include <string_view>

#include "coffre/format.hpp"
#include "commandes/contexte.hpp"
#include "commandes/reponse.hpp"

namespace orvel::commandes {

// enregistrer_coffre from the map's text as the caller holds it, sealed as it is (no tree built) and
// checked for the canonical form while it is sealed; the same answers (with `jeton`, the kept
// map's token). Nothing (and nothing written) when the text is not canonical or the vault is not
// open, for the caller to take the ordinary way, which gives every refusal.
std::optional<Reponse> enregistrerTexteCarte(Contexte& ctx, std::string_view texte, bool jeton = false);

}  // namespace orvel::commandes
