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

// The same a piece at a time, for a save that writes while it seals: the folder is made and the
// aside file created at the first piece; "coffre.orvel" is replaced only by terminer().
class EcritureFichierCoffre {
 public:
  explicit EcritureFichierCoffre(const std::filesystem::path& dossier);
  fichiers::ResultatFichier<void> ajouter(std::string_view octets);
  fichiers::ResultatFichier<void> terminer();

 private:
  std::filesystem::path dossier_;
  bool dossierPret_ = false;
  fichiers::EcritureParMorceaux ecriture_;
};

// The same for creation and installation: never replaces a vault file ("un coffre existe déjà").
fichiers::ResultatFichier<void> ecrireNouveauFichierCoffre(const std::filesystem::path& dossier,
                                                           std::string_view octets);

}  // namespace orvel::depot
