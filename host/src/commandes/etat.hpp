#pragma once

#include <filesystem>
#include <mutex>
#include <optional>

#include "coffre/coffre_ouvert.hpp"

namespace orvel {

// The vault session: at most one open vault per process.
struct Session {
  std::mutex verrou;
  std::optional<CoffreOuvert> coffre;
};

// The document most recently saved by enregistrer_fichier.
struct DernierExport {
  std::mutex verrou;
  std::optional<std::filesystem::path> chemin;
};

}  // namespace orvel
