/*
 * Reads and writes whole files with POSIX calls, and turns each failure into an EchecFichier that
 * holds the errno as a generic error code plus a readable description. ecrireFichierComplet
 * flushes its data before closing. ecrireFichierCoffre builds on it: it writes a temporary file in
 * the vault folder, renames that file over the vault file, then flushes the folder. versCode and
 * lireFichierCoffre map those failures to vault error codes.
 */
#include "depot/ecriture.hpp"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "depot/descripteur.hpp"
#include "depot/dossier.hpp"

namespace orvel::depot {

namespace fs = std::filesystem;

namespace {

EchecFichier echecSysteme(int numero, std::string_view quoi, const fs::path& chemin) {
  return {std::error_code(numero, std::generic_category()),
          std::string(quoi) + " " + chemin.string() + " : " + std::strerror(numero)};
}

ResultatFichier<void> synchroniserDossier(const fs::path& dossier) {
  // Opening the folder itself read-only is enough for fsync, which makes its entries durable,
  // including a fresh rename.
  Descripteur d(::open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (d.fd() < 0) return echecSysteme(errno, "ouverture du dossier", dossier);
  if (::fsync(d.fd()) != 0) return echecSysteme(errno, "synchronisation du dossier", dossier);
  return {};
}

}  // namespace

ErreurCoffre EchecFichier::versCode() const {
  return code == std::errc::file_exists ? ErreurCoffre::CoffreDejaPresent : ErreurCoffre::DisqueInaccessible;
}

ResultatFichier<std::string> lireFichierEntier(const fs::path& chemin) {
  Descripteur d(::open(chemin.c_str(), O_RDONLY | O_CLOEXEC));
  if (d.fd() < 0) return echecSysteme(errno, "lecture de", chemin);
  struct stat infos {};
  if (::fstat(d.fd(), &infos) != 0) return echecSysteme(errno, "lecture de", chemin);
  // A folder opens read-only without error, so it is refused here with an explicit EISDIR.
  if (S_ISDIR(infos.st_mode)) return echecSysteme(EISDIR, "lecture de", chemin);
  std::string octets;
  // One byte more than the size, so that the end is seen without growing the buffer.
  octets.resize((infos.st_size > 0 ? static_cast<std::size_t>(infos.st_size) : 0) + 1);
  std::size_t lus = 0;
  for (;;) {
    // Example: a 100-byte file gets a 101-byte buffer. The first read returns 100, and the next
    // returns 0 into the one spare byte, so the buffer never grows. Only a file that grew past its
    // fstat size fills the buffer.
    if (lus == octets.size()) octets.resize(octets.size() + 65536);  // the file may have grown
    const ssize_t n = ::read(d.fd(), octets.data() + lus, octets.size() - lus);
    if (n < 0) {
      if (errno == EINTR) continue;
      return echecSysteme(errno, "lecture de", chemin);
    }
    if (n == 0) break;
    lus += static_cast<std::size_t>(n);
  }
  octets.resize(lus);
  return octets;
}

ResultatFichier<void> ecrireFichierComplet(const fs::path& chemin, std::string_view octets, Creation creation) {
  // With O_EXCL, open fails with EEXIST when the name is taken, which versCode turns into
  // CoffreDejaPresent. O_TRUNC instead empties an existing file. A new file gets mode 0600.
  const int options = O_WRONLY | O_CREAT | O_CLOEXEC | (creation == Creation::NouveauFichier ? O_EXCL : O_TRUNC);
  Descripteur d(::open(chemin.c_str(), options, 0600));
  if (d.fd() < 0) return echecSysteme(errno, "création de", chemin);
  std::size_t ecrits = 0;
  while (ecrits < octets.size()) {
    const ssize_t n = ::write(d.fd(), octets.data() + ecrits, octets.size() - ecrits);
    if (n < 0) {
      if (errno == EINTR) continue;  // interrupted by the system: retried
      return echecSysteme(errno, "écriture de", chemin);
    }
    if (n == 0) return echecSysteme(EIO, "écriture de", chemin);  // accepted no byte
    ecrits += static_cast<std::size_t>(n);
  }
  if (::fsync(d.fd()) != 0) return echecSysteme(errno, "synchronisation de", chemin);
  // close is checked too, because it can report a write failure that the earlier calls did not.
  if (d.fermer() != 0) return echecSysteme(errno, "fermeture de", chemin);
  return {};
}

Resultat<std::string> lireFichierCoffre(const fs::path& dossier) {
  auto octets = lireFichierEntier(dossier / nomFichierCoffre);
  if (octets) return std::move(octets).valeur();
  if (octets.erreur().code == std::errc::no_such_file_or_directory) return ErreurCoffre::CoffreAbsent;
  return octets.erreur().versCode();
}

ResultatFichier<void> ecrireFichierCoffre(const fs::path& dossier, std::string_view octets) {
  std::error_code ec;
  fs::create_directories(dossier, ec);
  if (ec) return EchecFichier{ec, "création du dossier " + dossier.string() + " : " + ec.message()};
  const fs::path provisoire = dossier / nomFichierProvisoire;
  const fs::path fichier = dossier / nomFichierCoffre;
  // Remplacer lets a temporary file left by an earlier unfinished write be overwritten, instead of
  // blocking every later save.
  if (auto ecrit = ecrireFichierComplet(provisoire, octets, Creation::Remplacer); !ecrit) return ecrit;
  // rename replaces the target in one step within a file system, so a reader sees either the old
  // vault file or the new one, never a partial one.
  if (::rename(provisoire.c_str(), fichier.c_str()) != 0) return echecSysteme(errno, "remplacement de", fichier);
  return synchroniserDossier(dossier);
}

ResultatFichier<void> ecrireNouveauFichierCoffre(const fs::path& dossier, std::string_view octets) {
  if (fichierCoffreExiste(dossier))
    return EchecFichier{std::make_error_code(std::errc::file_exists), "un coffre existe déjà"};
  return ecrireFichierCoffre(dossier, octets);
}

}  // namespace orvel::depot
