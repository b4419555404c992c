#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

#include "base/erreurs.hpp"
#include "base/resultat.hpp"

// Whole-file reads and the one safe write. A write reaches the storage device before it is
// reported done.
namespace orvel::fichiers {

// A file-system failure, with the description the standard-error lines show.
struct Echec {
  std::error_code code;
  std::string description;

  // "coffre-deja-present" for an already-exists failure, "disque-inaccessible" for any other.
  Erreur versCode() const;
};

template <class T>
using ResultatFichier = Resultat<T, Echec>;

inline constexpr std::uint64_t sansLimite = std::numeric_limits<std::uint64_t>::max() - 1;

// The file's bytes. Never reads more than one byte past the limit, whatever the file is (a
// device, a file growing meanwhile): a file-too-large failure beyond it.
ResultatFichier<std::string> lire(const std::filesystem::path& chemin,
                                  std::uint64_t tailleMaximaleOctets = sansLimite);

// The same into `octets`, whose memory is reused: a file of ten megabytes read again and again
// does not fault in a fresh buffer each time. Empty on failure.
ResultatFichier<void> lireDans(const std::filesystem::path& chemin, std::string& octets,
                               std::uint64_t tailleMaximaleOctets = sansLimite);

// The text of a file the user picked: "fichier-trop-volumineux" beyond the limit,
// "fichier-illisible" when the bytes are not UTF-8, "disque-inaccessible" when it cannot be read.
Resultat<std::string> lireTexte(const std::filesystem::path& chemin, std::uint64_t tailleMaximaleOctets);

enum class Mode {
  // The vault file: written aside, flushed, renamed over the old one, then the folder flushed so
  // that the rename survives a power cut. The old file stays whole until the rename.
  Remplacer,
  // A new vault file or a dated copy: the same, but never takes a name already present, and a
  // failed or cut write never takes the name at all.
  Creer,
  // A file the user picked: created or emptied, written in place and flushed where the target
  // can be (a transfer file may be on a stick pulled out right after).
  FichierChoisi,
  // The same for a file holding a secret (a transfer file, a protected exchange file): readable
  // by its owner only, also when it replaces an older file.
  FichierChoisiPrive,
};

// Creates the folder readable by its owner only (its parents with the usual rights); an existing
// one of this user is narrowed to that.
ResultatFichier<void> creerDossierPrive(const std::filesystem::path& dossier);

// The aside name of the first two modes is the file's name followed by ".provisoire", always
// created anew with the owner's rights only; so is the file it becomes.
ResultatFichier<void> ecrire(const std::filesystem::path& chemin, std::string_view octets, Mode mode);

class Descripteur;

// The same write for the first two modes, its bytes given a piece at a time (a save writes its
// first pieces while it seals the next): the aside file is created at the first piece and
// takes the name at terminer(). Dropped before that, or after a failure, it is removed.
class EcritureParMorceaux {
 public:
  EcritureParMorceaux(std::filesystem::path chemin, Mode mode);
  ~EcritureParMorceaux();
  EcritureParMorceaux(const EcritureParMorceaux&) = delete;
  EcritureParMorceaux& operator=(const EcritureParMorceaux&) = delete;

  ResultatFichier<void> ajouter(std::string_view octets);
  // Flushes the file, renames it over (or, in Mode::Creer, to) its name, flushes the folder.
  ResultatFichier<void> terminer();

 private:
  enum class Etat { Neuf, Ouvert, Echec, Fini };
  std::filesystem::path chemin_, provisoire_;
  Mode mode_;
  Etat etat_ = Etat::Neuf;
  std::unique_ptr<Descripteur> d_;
};

}  // namespace orvel::fichiers
