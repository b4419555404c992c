#include "base/texte_json.hpp"

#include <string.h>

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

Ligne lireLigne(std::istream& flux, std::string& ligne, std::size_t tailleMaximale) {
  explicit_bzero(ligne.data(), ligne.size());  // the last line may have held a password
  ligne.clear();
  // A piece at a time through the stream's own buffer: a line of ten megabytes is not read a
  // byte at a time.
  char morceau[1 << 16];
  bool tropLongue = false, lu = false;
  for (;;) {
    flux.getline(morceau, sizeof morceau);
    const auto extraits = static_cast<std::size_t>(flux.gcount());
    const bool fin = flux.eof() || flux.bad(), plein = flux.fail() && !fin;
    if (extraits > 0) lu = true;
    // Without the line's end when it was extracted: neither full nor at the end of the stream.
    const std::size_t gardes = plein || fin ? extraits : extraits - 1;
    if (ligne.size() + gardes <= tailleMaximale) ligne.append(morceau, gardes);
    else tropLongue = true;
    if (plein) {
      flux.clear();
      continue;
    }
    if (fin) {
      if (!lu) {
        explicit_bzero(morceau, sizeof morceau);
        return Ligne::Fin;
      }
      flux.clear(std::ios::eofbit);
    }
    break;
  }
  explicit_bzero(morceau, sizeof morceau);
  if (tropLongue) {
    explicit_bzero(ligne.data(), ligne.size());
    ligne.clear();
    ligne.shrink_to_fit();
    return Ligne::TropLongue;
  }
  return Ligne::Lue;
}

}  // namespace orvel::texte_json
