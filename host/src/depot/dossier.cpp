/*
 * Finds the vault folder from the environment, trying XDG_DATA_HOME first and then
 * HOME/.local/share, and tests whether the vault file is in it.
 */
#include "depot/dossier.hpp"

#include <cstdlib>
#include <system_error>

#include "version.hpp"

namespace orvel::depot {

namespace fs = std::filesystem;

// An empty value counts as unset, so an empty XDG_DATA_HOME falls through to HOME.
static const char* variableNonVide(const char* nom) {
  const char* v = std::getenv(nom);
  return (v && *v) ? v : nullptr;
}

std::optional<fs::path> dossierCoffreDepuisEnvironnement() {
  if (const char* donnees = variableNonVide("XDG_DATA_HOME"))
    return fs::path(donnees) / identifiantApplication;
  if (const char* maison = variableNonVide("HOME"))
    return fs::path(maison) / ".local" / "share" / identifiantApplication;
  return std::nullopt;
}

bool fichierCoffreExiste(const fs::path& dossier) {
  std::error_code ec;
  return fs::is_regular_file(dossier / nomFichierCoffre, ec);
}

}  // namespace orvel::depot
