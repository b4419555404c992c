#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>

#include "base/fichiers.hpp"

// The vault file of the vault folder: its read and its safe writes.
namespace orvel::depot {

// "coffre-absent" when there is none, "disque-inaccessible" when it cannot be read.
Resultat<std::string> lireFichierCoffre(const std::filesystem::path& dossier);
// The same into `octets`, whose memory is reused.
Resultat<void> lireFichierCoffreDans(const std::filesystem::path& dossier, std::string& octets);

// The vault file read in two steps, so that its start is used while the rest is still read (on a
// second thread). Anything unusual (a failure, a file that is not a regular one, one that changes
// size meanwhile) answers false: the caller then reads the file whole with lireFichierCoffreDans,
// which tells the error.
class LectureEnDeuxTemps {
 public:
  static constexpr std::size_t echec = std::numeric_limits<std::size_t>::max();

  // Sizes `octets` to the file, then reads its first `debut` bytes and its last `fin` into place
  // (the whole file when it is shorter).
  bool commencer(const std::filesystem::path& dossier, std::string& octets, std::size_t debut, std::size_t fin);
  // The bytes read from the file's start so far.
  std::size_t lus() const { return lus_; }
  // Reads the bytes between, in pieces, raising `lus` (release, then notify) to the end of each;
  // `echec` there when the read fails or the file does not end where it was sized.
  bool finir(std::atomic<std::size_t>& lus);

 private:
  int fd_ = -1;
  std::string* octets_ = nullptr;
  std::size_t lus_ = 0, debutFin_ = 0;

 public:
  LectureEnDeuxTemps() = default;
  LectureEnDeuxTemps(const LectureEnDeuxTemps&) = delete;
  LectureEnDeuxTemps& operator=(const LectureEnDeuxTemps&) = delete;
  ~LectureEnDeuxTemps();
};

// Creates the folder, then replaces "coffre.orvel" through "coffre.orvel.provisoire". On failure
// "coffre.orvel" is untouched unless the rename happened.
fichiers::ResultatFichier<void> ecrireFichierCoffre(const std::filesystem::path& dossier, std::string_view octets);

// The same for creation and installation: never replaces a vault file ("un coffre existe déjà").
fichiers::ResultatFichier<void> ecrireNouveauFichierCoffre(const std::filesystem::path& dossier,
                                                           std::string_view octets);

}  // namespace orvel::depot
