#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/fichiers.hpp"

// The vault file of the vault folder: its read and its safe writes.
namespace orvel::depot {

// "coffre-absent" when there is none, "disque-inaccessible" when it cannot be read.
Resultat<std::string> lireFichierCoffre(const std::filesystem::path& dossier);
// The same into `octets`, whose memory is reused.
Resultat<void> lireFichierCoffreDans(const std::filesystem::path& dossier, std::string& octets);

// Creates the folder, then replaces "coffre.orvel" through "coffre.orvel.provisoire". On failure
// "coffre.orvel" is untouched unless the rename happened.
fichiers::ResultatFichier<void> ecrireFichierCoffre(const std::filesystem::path& dossier, std::string_view octets);

// The same for creation and installation: never replaces a vault file ("un coffre existe déjà").
fichiers::ResultatFichier<void> ecrireNouveauFichierCoffre(const std::filesystem::path& dossier,
                                                           std::string_view octets);

}  // namespace orvel::depot
