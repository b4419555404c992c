#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/resultat.hpp"

// The release manifest, ORVEL's own JSON:
// {"version": "0.5.0", "notes": "…", "date": "2027-01-10T08:00:00Z",
//  "plateformes": {"linux-x86_64": {"adresse": "https://…", "signature": "<minisign file>"}}}
namespace orvel::mise_a_jour {

// MAJOR.MINOR.PATCH, each a decimal number.
struct Version {
  std::array<unsigned long, 3> parties{};
  auto operator<=>(const Version&) const = default;
};
std::optional<Version> lireVersion(std::string_view texte);

struct Paquet {
  std::string adresse;    // https only
  std::string signature;  // the whole minisign signature file
};

struct Manifeste {
  std::string version;
  std::string notes;
  std::string date;
  std::map<std::string, Paquet> plateformes;
};

inline constexpr std::size_t tailleMaximaleManifesteOctets = 1 << 20;

Resultat<Manifeste, std::string> lireManifeste(std::string_view texte);

// The platform this build installs, as the manifest names it.
std::string_view plateformeCourante();

}  // namespace orvel::mise_a_jour
