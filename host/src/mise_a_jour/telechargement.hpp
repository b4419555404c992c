#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/resultat.hpp"

// HTTPS downloads with a size cap, on the calling thread.
namespace orvel::mise_a_jour {

struct ReglagesReseau {
  // When set, the only certificate authority trusted (tests); otherwise the system's.
  std::optional<std::filesystem::path> autorite;
  unsigned delaiSecondes = 30;
};

// The body of a 200 answer to a GET of an https address, refused beyond `tailleMaximaleOctets`.
Resultat<std::vector<unsigned char>, std::string> telecharger(const std::string& adresse,
                                                               std::size_t tailleMaximaleOctets,
                                                               const ReglagesReseau& reglages);

}  // namespace orvel::mise_a_jour
