/*
 * Turns the x-nom-fichier header value into a name to propose in a save dialog. The value is first
 * checked to be only tab and visible ASCII. Percent sequences are then decoded into bytes and
 * ill-formed UTF-8 is replaced. Finally, control and direction-changing characters are dropped, so
 * the shown name cannot be garbled or reordered.
 */
#include "documents/nom_propose.hpp"

#include "base/utf8.hpp"

namespace orvel::documents {

namespace {

int chiffreHexadecimal(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool asciiVisibleOuTabulation(const std::string& texte) {
  for (const char c : texte) {
    const auto u = static_cast<unsigned char>(c);
    if (u != '\t' && (u < 32 || u > 126)) return false;
  }
  return true;
}

// Whether the code point at the start of a well-formed UTF-8 text is one a file name must not
// show: a control character (a tab included), or one that reorders what follows it on screen.
std::size_t longueurAEnlever(std::string_view t) {
  // Returns how many bytes to drop at the start of t, or 0 to keep them. t must not be empty,
  // which the caller's loop bound ensures.
  const auto u = static_cast<unsigned char>(t[0]);
  if (u < 0x20 || u == 0x7f) return 1;
  const auto suite = [&](std::size_t i) { return static_cast<unsigned char>(t[i]); };
  if (u == 0xC2 && t.size() >= 2 && suite(1) >= 0x80 && suite(1) <= 0x9f) return 2;  // C1
  if (u == 0xD8 && t.size() >= 2 && suite(1) == 0x9c) return 2;                       // U+061C
  if (u == 0xE2 && t.size() >= 3) {
    // Three bytes led by E2 encode U+2000 to U+2FFF; E2 80 8F gives 0x2000 + (0 << 6) + 0xF =
    // U+200F.
    const unsigned point = 0x2000 + ((suite(1) & 0x3f) << 6) + (suite(2) & 0x3f);
    if (point == 0x200E || point == 0x200F || (point >= 0x202A && point <= 0x202E) ||
        (point >= 0x2066 && point <= 0x2069))
      return 3;
  }
  return 0;
}

std::string sansCaracteresTrompeurs(const std::string& texte) {
  std::string nom;
  nom.reserve(texte.size());
  for (std::size_t i = 0; i < texte.size();) {
    if (const std::size_t n = longueurAEnlever(std::string_view(texte).substr(i))) {
      i += n;
      continue;
    }
    nom += texte[i++];
  }
  return nom;
}

}  // namespace

std::string nomProposeDepuisEntete(const std::optional<std::string>& valeur) {
  if (!valeur || !asciiVisibleOuTabulation(*valeur)) return {};
  const std::string& v = *valeur;
  std::string octets;
  octets.reserve(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) {
    // A % needs two characters after it, so a trailing "%4" is kept as it is, while "%41" gives A.
    if (v[i] == '%' && i + 2 < v.size()) {
      const int haut = chiffreHexadecimal(v[i + 1]), bas = chiffreHexadecimal(v[i + 2]);
      if (haut >= 0 && bas >= 0) {
        octets += static_cast<char>(haut * 16 + bas);
        i += 2;
        continue;
      }
    }
    octets += v[i];
  }
  return sansCaracteresTrompeurs(utf8::avecRemplacement(octets));
}

}  // namespace orvel::documents
