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
  std::streambuf* tampon = flux.rdbuf();
  bool tropLongue = false, lu = false;
  for (;;) {
    const int c = tampon->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      flux.setstate(std::ios::eofbit);
      if (!lu) return Ligne::Fin;
      break;
    }
    lu = true;
    if (c == '\n') break;
    if (ligne.size() < tailleMaximale) ligne.push_back(static_cast<char>(c));
    else tropLongue = true;
  }
  if (tropLongue) {
    explicit_bzero(ligne.data(), ligne.size());
    ligne.clear();
    ligne.shrink_to_fit();
    return Ligne::TropLongue;
  }
  return Ligne::Lue;
}

}  // namespace orvel::texte_json
