#include "base/fichiers.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/descripteur.hpp"
#include "base/erreurs_systeme.hpp"
#include "base/utf8.hpp"

namespace orvel::fichiers {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view suffixeProvisoire = ".provisoire";

Echec echecSysteme(int numero, std::string_view quoi, const fs::path& chemin) {
  return {std::error_code(numero, std::generic_category()),
          std::string(quoi) + " " + chemin.string() + " : " + descriptionSysteme(numero)};
}

ResultatFichier<void> synchroniserDossier(const fs::path& dossier) {
  Descripteur d(::open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (d.fd() < 0) return echecSysteme(errno, "ouverture du dossier", dossier);
  if (::fsync(d.fd()) != 0) return echecSysteme(errno, "synchronisation du dossier", dossier);
  return {};
}

// Opens the target of a write. The aside name is always a new file of ours: a left-over one is
// removed first (never reused, whatever its rights), and a link planted there is never followed.
int ouvrirPourEcrire(const fs::path& chemin, Mode mode) {
  switch (mode) {
    case Mode::FichierChoisi:
      return ::open(chemin.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    case Mode::FichierChoisiPrive: {
      const int fd = ::open(chemin.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
      // A file chosen over an older one keeps that one's rights unless they are narrowed.
      struct stat infos {};
      if (fd >= 0 && ::fstat(fd, &infos) == 0 && S_ISREG(infos.st_mode) && (infos.st_mode & 077) != 0 &&
          ::fchmod(fd, 0600) != 0) {
        const int numero = errno;
        ::close(fd);
        errno = numero;
        return -1;
      }
      return fd;
    }
    case Mode::Remplacer:
    case Mode::Creer:
      if (::unlink(chemin.c_str()) != 0 && errno != ENOENT) return -1;
      return ::open(chemin.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  }
  errno = EINVAL;
  return -1;
}

bool choisiParLUtilisateur(Mode mode) { return mode == Mode::FichierChoisi || mode == Mode::FichierChoisiPrive; }

// Writes every byte at the descriptor's position.
ResultatFichier<void> ecrireTout(int fd, std::string_view octets, const fs::path& chemin) {
  std::size_t ecrits = 0;
  while (ecrits < octets.size()) {
    const ssize_t n = ::write(fd, octets.data() + ecrits, octets.size() - ecrits);
    if (n < 0) {
      if (errno == EINTR) continue;  // interrupted by the system: retried
      return echecSysteme(errno, "écriture de", chemin);
    }
    if (n == 0) return echecSysteme(EIO, "écriture de", chemin);  // accepted no byte
    ecrits += static_cast<std::size_t>(n);
  }
  return {};
}

// Flushes the file to the device and closes it. A picked target may be a pipe or a character
// device, which cannot be flushed: not a failure.
ResultatFichier<void> synchroniserEtFermer(Descripteur& d, const fs::path& chemin, Mode mode) {
  if (::fsync(d.fd()) != 0 && !(choisiParLUtilisateur(mode) && (errno == EINVAL || errno == EROFS)))
    return echecSysteme(errno, "synchronisation de", chemin);
  if (d.fermer() != 0) return echecSysteme(errno, "fermeture de", chemin);
  return {};
}

// Creates or empties the file, writes every byte, flushes it to the device and closes it.
ResultatFichier<void> ecrireEnPlace(const fs::path& chemin, std::string_view octets, Mode mode) {
  Descripteur d(ouvrirPourEcrire(chemin, mode));
  if (d.fd() < 0) return echecSysteme(errno, "création de", chemin);
  if (auto ecrit = ecrireTout(d.fd(), octets, chemin); !ecrit) return ecrit;
  return synchroniserEtFermer(d, chemin, mode);
}

// Renames without ever replacing: where the file system cannot say so in one rename, a link
// (which never replaces either) and the removal of the aside name.
int renommerSansRemplacer(const fs::path& de, const fs::path& vers) {
  if (::renameat2(AT_FDCWD, de.c_str(), AT_FDCWD, vers.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  if (::link(de.c_str(), vers.c_str()) != 0) return -1;
  ::unlink(de.c_str());
  return 0;
}

}  // namespace

Erreur Echec::versCode() const {
  return code == std::errc::file_exists ? Erreur::CoffreDejaPresent : Erreur::DisqueInaccessible;
}

ResultatFichier<std::string> lire(const fs::path& chemin, std::uint64_t tailleMaximaleOctets) {
  std::string octets;
  if (auto lu = lireDans(chemin, octets, tailleMaximaleOctets); !lu) return lu.erreur();
  return octets;
}

ResultatFichier<void> lireDans(const fs::path& chemin, std::string& octets, std::uint64_t tailleMaximaleOctets) {
  Descripteur d(::open(chemin.c_str(), O_RDONLY | O_CLOEXEC));
  if (d.fd() < 0) return echecSysteme(errno, "lecture de", chemin);
  struct stat infos {};
  if (::fstat(d.fd(), &infos) != 0) return echecSysteme(errno, "lecture de", chemin);
  if (S_ISDIR(infos.st_mode)) return echecSysteme(EISDIR, "lecture de", chemin);
  const std::uint64_t plafond = tailleMaximaleOctets + 1;
  // Sized from the file when it says its size, one byte more so that the end is seen at once;
  // only what the buffer gains is filled before it is read into.
  std::uint64_t attendu = 65536;
  if (S_ISREG(infos.st_mode) && infos.st_size >= 0) attendu = static_cast<std::uint64_t>(infos.st_size) + 1;
  const auto place = static_cast<std::size_t>(std::min(attendu, plafond));
  if (octets.size() < place) octets.resize(place);
  std::size_t lus = 0;
  for (;;) {
    if (lus == octets.size()) {
      if (lus >= plafond) break;  // the file may have grown
      octets.resize(static_cast<std::size_t>(
          std::min<std::uint64_t>(plafond, std::max<std::size_t>(octets.size() * 2, 65536))));
    }
    const ssize_t n = ::read(d.fd(), octets.data() + lus, octets.size() - lus);
    if (n < 0) {
      if (errno == EINTR) continue;
      octets.clear();
      return echecSysteme(errno, "lecture de", chemin);
    }
    if (n == 0) break;
    lus += static_cast<std::size_t>(n);
  }
  octets.resize(lus);
  if (lus > tailleMaximaleOctets) {
    octets.clear();
    return echecSysteme(EFBIG, "lecture de", chemin);
  }
  return {};
}

Resultat<std::string> lireTexte(const fs::path& chemin, std::uint64_t tailleMaximaleOctets) {
  auto lu = lire(chemin, tailleMaximaleOctets);
  if (!lu) return lu.erreur().code == std::errc::file_too_large ? Erreur::FichierTropVolumineux : Erreur::DisqueInaccessible;
  if (!utf8::valide(lu.valeur())) return Erreur::FichierIllisible;
  return std::move(lu).valeur();
}

ResultatFichier<void> creerDossierPrive(const fs::path& dossier) {
  std::error_code ec;
  if (dossier.has_parent_path()) fs::create_directories(dossier.parent_path(), ec);
  if (ec) return Echec{ec, "création du dossier " + dossier.parent_path().string() + " : " + descriptionSysteme(ec)};
  if (::mkdir(dossier.c_str(), 0700) == 0) return {};
  if (errno != EEXIST) return echecSysteme(errno, "création du dossier", dossier);
  struct stat infos {};
  if (::lstat(dossier.c_str(), &infos) != 0) return echecSysteme(errno, "examen du dossier", dossier);
  if (!S_ISDIR(infos.st_mode)) return echecSysteme(ENOTDIR, "création du dossier", dossier);
  // A folder left open by an older version is narrowed; one of another user is left alone.
  if (infos.st_uid == ::geteuid() && (infos.st_mode & 077) != 0 && ::chmod(dossier.c_str(), 0700) != 0)
    return echecSysteme(errno, "droits du dossier", dossier);
  return {};
}

ResultatFichier<void> ecrire(const fs::path& chemin, std::string_view octets, Mode mode) {
  if (choisiParLUtilisateur(mode)) return ecrireEnPlace(chemin, octets, mode);
  EcritureParMorceaux ecriture(chemin, mode);
  if (auto ecrit = ecriture.ajouter(octets); !ecrit) return ecrit;
  return ecriture.terminer();
}

EcritureParMorceaux::EcritureParMorceaux(fs::path chemin, Mode mode)
    : chemin_(std::move(chemin)), provisoire_(chemin_), mode_(mode) {
  provisoire_ += suffixeProvisoire;
}

EcritureParMorceaux::~EcritureParMorceaux() {
  if (etat_ == Etat::Fini || etat_ == Etat::Neuf) return;
  d_.reset();
  std::error_code ignore;
  fs::remove(provisoire_, ignore);
}

ResultatFichier<void> EcritureParMorceaux::ajouter(std::string_view octets) {
  if (etat_ == Etat::Neuf) {
    etat_ = Etat::Echec;
    d_ = std::make_unique<Descripteur>(ouvrirPourEcrire(provisoire_, mode_));
    if (d_->fd() < 0) return echecSysteme(errno, "création de", provisoire_);
    etat_ = Etat::Ouvert;
  }
  if (etat_ != Etat::Ouvert) return echecSysteme(EBADF, "écriture de", provisoire_);
  auto ecrit = ecrireTout(d_->fd(), octets, provisoire_);
  if (!ecrit) etat_ = Etat::Echec;
  return ecrit;
}

ResultatFichier<void> EcritureParMorceaux::terminer() {
  if (etat_ == Etat::Neuf) {
    if (auto ouvert = ajouter({}); !ouvert) return ouvert;
  }
  if (etat_ != Etat::Ouvert) return echecSysteme(EBADF, "écriture de", provisoire_);
  etat_ = Etat::Echec;  // until the rename: the aside file is then removed
  if (auto ferme = synchroniserEtFermer(*d_, provisoire_, mode_); !ferme) return ferme;
  const int r = mode_ == Mode::Remplacer ? ::rename(provisoire_.c_str(), chemin_.c_str())
                                         : renommerSansRemplacer(provisoire_, chemin_);
  if (r != 0) return echecSysteme(errno, "renommage de", provisoire_);
  etat_ = Etat::Fini;
  return synchroniserDossier(chemin_.has_parent_path() ? chemin_.parent_path() : fs::path("."));
}

}  // namespace orvel::fichiers
