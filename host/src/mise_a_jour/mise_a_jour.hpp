#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "base/resultat.hpp"
#include "mise_a_jour/telechargement.hpp"

// The updater: a release manifest fetched over HTTPS, a package signed with the release key,
// installed over the running executable.
namespace orvel::mise_a_jour {

struct Configuration {
  std::string adresseManifeste;
  std::string clePublique;  // the Base64 line of a minisign public-key file
  std::string versionCourante;
  std::string pageVersions;  // where a system-managed installation sends the user
  // The program to replace; the running one when not set.
  std::optional<std::filesystem::path> executable;
  ReglagesReseau reseau;
  std::size_t tailleMaximalePaquetOctets = std::size_t{256} << 20;
};

// The build's own: the manifest's address and the key fixed when it was built, nothing else.
Configuration configurationCompilee();

struct Verification {
  enum class Issue { AJour, Disponible, Impossible };
  Issue issue = Issue::Impossible;
  std::string version;
  std::string notes;
  std::string raison;  // why it is impossible
};

// Never fails: any failure is the outcome "impossible".
Verification verifier(const Configuration& configuration);

// Downloads the newer version's package, verifies its signature and puts it in place of
// `executable`. The reason on failure, the installed program then untouched.
Resultat<void, std::string> installer(const Configuration& configuration,
                                      const std::filesystem::path& executable);

}  // namespace orvel::mise_a_jour
