#include "base/texte_json.hpp"

#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace orvel::texte_json {

std::optional<std::string> refus(std::string_view texte, std::size_t tailleMaximale, std::size_t profondeur) {
  if (texte.size() > tailleMaximale)
    return "trop volumineux (plus de " + std::to_string(tailleMaximale) + " octets)";
  std::size_t niveau = 0;
  bool dansTexte = false, echappe = false;
  for (const char c : texte) {
    if (dansTexte) {
      if (echappe) echappe = false;
      else if (c == '\\') echappe = true;
      else if (c == '"') dansTexte = false;
    } else if (c == '"') {
      dansTexte = true;
    } else if (c == '[' || c == '{') {
      if (++niveau > profondeur) return "trop imbriqué (plus de " + std::to_string(profondeur) + " niveaux)";
    } else if ((c == ']' || c == '}') && niveau > 0) {
      --niveau;
    }
  }
  return std::nullopt;
}

LecteurLignes::~LecteurLignes() { explicit_bzero(tampon_.data(), tampon_.size()); }

Ligne LecteurLignes::lire(std::string_view& ligne) {
  // What was read after the line handed out last moves to the front, and the rest is wiped: every
  // byte of that line is overwritten.
  const std::size_t reste = fin_ - debut_;
  std::memmove(tampon_.data(), tampon_.data() + debut_, reste);
  explicit_bzero(tampon_.data() + reste, debut_);
  fin_ = reste;
  debut_ = 0;
  bool tropLongue = false;  // the line's start is dropped, its end still to be found
  for (std::size_t cherche = 0;;) {
    if (const void* nl = std::memchr(tampon_.data() + cherche, '\n', fin_ - cherche)) {
      const auto fin = static_cast<std::size_t>(static_cast<const char*>(nl) - tampon_.data());
      debut_ = fin + 1;
      if (tropLongue || fin > tailleMaximale_) return Ligne::TropLongue;
      ligne = std::string_view(tampon_.data(), fin);
      return Ligne::Lue;
    }
    if (fin_ > tailleMaximale_) {
      explicit_bzero(tampon_.data(), fin_);
      fin_ = 0;
      tropLongue = true;
    }
    cherche = fin_;
    // Grown by doubling, never beyond the longest line accepted and one piece more.
    if (fin_ == tampon_.size())
      tampon_.resize(std::min(std::max<std::size_t>(tampon_.size() * 2, 1 << 20), tailleMaximale_ + (1 << 20)));
    const ssize_t n = ::read(fd_, tampon_.data() + fin_, tampon_.size() - fin_);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The end of the input: a last line without its end is still a line.
      debut_ = fin_;
      if (tropLongue) return Ligne::TropLongue;
      if (fin_ == 0) return Ligne::Fin;
      ligne = std::string_view(tampon_.data(), fin_);
      return Ligne::Lue;
    }
    fin_ += static_cast<std::size_t>(n);
  }
}

}  // namespace orvel::texte_json
