/*
 * Writes and reads user-picked files through POSIX descriptors held by Descripteur. The writer
 * loops until every byte is taken, then flushes and closes, and a failed close is reported too.
 * The reader grows its buffer up to one byte past the limit, so the final size check can tell an
 * oversize file from one exactly at the limit.
 */
#include "documents/fichier_choisi.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "depot/descripteur.hpp"
#include "documents/utf8.hpp"

namespace orvel::fichier_choisi {

using depot::Descripteur;

namespace {

std::error_code derniereErreur() { return {errno, std::system_category()}; }

}  // namespace

std::error_code ecrire(const std::filesystem::path& chemin, std::span<const unsigned char> octets) {
  Descripteur f(::open(chemin.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (f.fd() < 0) return derniereErreur();
  std::size_t ecrits = 0;
  while (ecrits < octets.size()) {
    const ssize_t n = ::write(f.fd(), octets.data() + ecrits, octets.size() - ecrits);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return derniereErreur();
    if (n == 0) return std::make_error_code(std::errc::io_error);
    ecrits += static_cast<std::size_t>(n);
  }
  // Some targets (a pipe, a character device) cannot be flushed; that is not a failed write.
  if (::fsync(f.fd()) != 0 && errno != EINVAL && errno != EROFS) return derniereErreur();
  return f.fermer() == 0 ? std::error_code{} : derniereErreur();
}

std::variant<std::string, ErreurCoffre> lireTexte(const std::filesystem::path& chemin,
                                                  std::uint64_t tailleMaximaleOctets) {
  Descripteur f(::open(chemin.c_str(), O_RDONLY | O_CLOEXEC));
  if (f.fd() < 0) return ErreurCoffre::DisqueInaccessible;
  // Reading up to limit + 1 bytes is enough to spot an oversize file: with a 10-byte limit, an
  // 11th byte read means FichierTropVolumineux.
  const std::uint64_t plafond = tailleMaximaleOctets + 1;
  // Read straight into the text, sized from the file when it says its size.
  struct stat etat {};
  std::uint64_t attendu = 65536;
  // The +1 leaves room for the read that returns 0 at end of file, so a regular file that keeps
  // its size needs no regrowth.
  if (::fstat(f.fd(), &etat) == 0 && S_ISREG(etat.st_mode)) attendu = static_cast<std::uint64_t>(etat.st_size) + 1;
  std::string texte(static_cast<std::size_t>(std::min(attendu, plafond)), '\0');
  std::size_t lus = 0;
  for (;;) {
    if (lus == texte.size()) {
      if (lus >= plafond) break;
      // Doubling, to at least 64 KiB, capped at the ceiling: a pipe starts at 65536 bytes, then
      // grows to 131072, then 262144.
      texte.resize(static_cast<std::size_t>(std::min<std::uint64_t>(plafond, std::max<std::size_t>(texte.size() * 2, 65536))));
    }
    const ssize_t n = ::read(f.fd(), texte.data() + lus, texte.size() - lus);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return ErreurCoffre::DisqueInaccessible;
    if (n == 0) break;
    lus += static_cast<std::size_t>(n);
  }
  texte.resize(lus);
  if (texte.size() > tailleMaximaleOctets) return ErreurCoffre::FichierTropVolumineux;
  if (!utf8::valide(texte)) return ErreurCoffre::FichierIllisible;
  return texte;
}

}  // namespace orvel::fichier_choisi
