#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "coffre/resultat.hpp"
#include "commandes/erreurs.hpp"

// Whole-file reads and writes of the vault folder. A write reaches the storage device before it
// is reported done, and the vault file is only ever replaced by one rename of a complete file.
namespace orvel::depot {

// A file-system failure, with the description the standard-error lines show.
struct EchecFichier {
  std::error_code code;
  std::string description;

  // "coffre-deja-present" for an already-exists failure, "disque-inaccessible" for any other.
  ErreurCoffre versCode() const;
};

template <class T>
using ResultatFichier = Resultat<T, EchecFichier>;

ResultatFichier<std::string> lireFichierEntier(const std::filesystem::path& chemin);

enum class Creation {
  Remplacer,      // create, or empty an existing file
  NouveauFichier  // fail with an already-exists failure when the name is taken
};

// Creates the file, writes every byte, flushes it to the storage device and closes it.
ResultatFichier<void> ecrireFichierComplet(const std::filesystem::path& chemin, std::string_view octets,
                                           Creation creation);

// The vault file: its read ("coffre-absent" when there is none) and its safe write.
Resultat<std::string> lireFichierCoffre(const std::filesystem::path& dossier);

// Creates the folder, writes "coffre.orvel.provisoire" completely, flushes and closes it, renames
// it over "coffre.orvel", then flushes the folder so that the rename itself survives a power cut.
// On failure "coffre.orvel" is untouched unless the rename happened.
ResultatFichier<void> ecrireFichierCoffre(const std::filesystem::path& dossier, std::string_view octets);

// The same for creation and installation: never replaces a vault file ("un coffre existe déjà").
ResultatFichier<void> ecrireNouveauFichierCoffre(const std::filesystem::path& dossier, std::string_view octets);

}  // namespace orvel::depot
