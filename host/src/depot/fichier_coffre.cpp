/*
 * Reads and writes the vault file through the fichiers helpers. A missing file maps to
 * CoffreAbsent, and other read failures go through versCode. LectureEnDeuxTemps splits one read in
 * two: commencer sizes the buffer and reads the head and the tail. finir then fills the middle in
 * pieces and publishes its progress through an atomic counter that a waiting reader can follow.
 * The descriptor stays open until destruction, so finir needs a successful commencer on the same
 * object.
 */
#include "depot/fichier_coffre.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "depot/dossier.hpp"

namespace orvel::depot {

namespace fs = std::filesystem;
using fichiers::Echec;
using fichiers::Mode;

namespace {

fichiers::ResultatFichier<void> ecrireDansDossier(const fs::path& dossier, std::string_view octets, Mode mode) {
  if (auto cree = fichiers::creerDossierPrive(dossier); !cree) return cree;
  return fichiers::ecrire(dossier / nomFichierCoffre, octets, mode);
}

}  // namespace

namespace {

Erreur erreurDeLecture(const Echec& echec) {
  if (echec.code == std::errc::no_such_file_or_directory) return Erreur::CoffreAbsent;
  return echec.versCode();
}

}  // namespace

Resultat<std::string> lireFichierCoffre(const fs::path& dossier) {
  auto octets = fichiers::lire(dossier / nomFichierCoffre);
  if (octets) return std::move(octets).valeur();
  return erreurDeLecture(octets.erreur());
}

Resultat<void> lireFichierCoffreDans(const fs::path& dossier, std::string& octets) {
  if (auto lu = fichiers::lireDans(dossier / nomFichierCoffre, octets); !lu) return erreurDeLecture(lu.erreur());
  return {};
}

namespace {

// Bytes [debut, fin) of the file into `octets` at the same place; false on a failure or an early end.
bool lireEntre(int fd, std::string& octets, std::size_t debut, std::size_t fin) {
  while (debut < fin) {
    // pread takes an explicit offset, so no shared file position moves between pieces. A return of
    // 0 means the file ended early.
    const ssize_t n = ::pread(fd, octets.data() + debut, fin - debut, static_cast<off_t>(debut));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    debut += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool LectureEnDeuxTemps::commencer(const fs::path& dossier, std::string& octets, std::size_t debut, std::size_t fin) {
  fd_ = ::open((dossier / nomFichierCoffre).c_str(), O_RDONLY | O_CLOEXEC);
  struct stat infos {};
  if (fd_ < 0 || ::fstat(fd_, &infos) != 0 || !S_ISREG(infos.st_mode) || infos.st_size < 0) return false;
  const auto taille = static_cast<std::size_t>(infos.st_size);
  octets_ = &octets;
  octets.resize(taille);
  // Example: a 1000-byte file with debut 100 and fin 200 reads [0,100) and [800,1000) now, leaving
  // [100,800) to finir. For a 250-byte file, debutFin_ falls back to 100, and the two ranges
  // together cover the whole file.
  lus_ = std::min(debut, taille);
  debutFin_ = std::max(lus_, taille - std::min(fin, taille));
  return lireEntre(fd_, octets, 0, lus_) && lireEntre(fd_, octets, debutFin_, taille);
}

bool LectureEnDeuxTemps::finir(std::atomic<std::size_t>& lus) {
  // Pieces of 256 KiB: the decoder starts on the first while the kernel copies the next.
  constexpr std::size_t morceau = 256 * 1024;
  bool bon = true;
  for (std::size_t debut = lus_; bon && debut < debutFin_;) {
    const std::size_t fin = std::min(debutFin_, debut + morceau);
    bon = lireEntre(fd_, *octets_, debut, fin);
    debut = fin;
    // Each piece publishes its end. The last piece publishes the full size, since the tail is
    // already in place. A failure publishes echec, which also ends the loop.
    lus.store(bon ? (fin == debutFin_ ? octets_->size() : fin) : echec, std::memory_order_release);
    lus.notify_all();
  }
  // Nothing past the size the file had when it was opened: it did not grow meanwhile.
  char auDela;
  ssize_t n;
  // One byte is read at the recorded size. Any result other than 0, whether data is there or the
  // read fails, turns the result into a failure.
  while ((n = ::pread(fd_, &auDela, 1, static_cast<off_t>(octets_->size()))) < 0 && errno == EINTR) {
  }
  if (bon && n != 0) bon = false;
  // The loop stores only for its pieces, so this store covers a failure and the case where
  // commencer already read everything from the start.
  if (!bon || lus_ == octets_->size()) {
    lus.store(bon ? octets_->size() : echec, std::memory_order_release);
    lus.notify_all();
  }
  return bon;
}

LectureEnDeuxTemps::~LectureEnDeuxTemps() {
  if (fd_ >= 0) ::close(fd_);
}

fichiers::ResultatFichier<void> ecrireFichierCoffre(const fs::path& dossier, std::string_view octets) {
  return ecrireDansDossier(dossier, octets, Mode::Remplacer);
}

fichiers::ResultatFichier<void> ecrireNouveauFichierCoffre(const fs::path& dossier, std::string_view octets) {
  if (fichierCoffreExiste(dossier))
    return Echec{std::make_error_code(std::errc::file_exists), "un coffre existe déjà"};
  return ecrireDansDossier(dossier, octets, Mode::Creer);
}

}  // namespace orvel::depot
