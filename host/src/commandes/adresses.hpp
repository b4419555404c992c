#pragma once

#include <string>

#include "site.hpp"

namespace orvel {

// The web addresses the default browser may be sent to: the maker's site and the source pages.
inline constexpr const char* pagesSources = "https://forge.orvel.fr/orvel";

bool adresseAutorisee(const std::string& adresse);

}  // namespace orvel
