#include "base/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace orvel::utf8 {

namespace {

// Length of the well-formed sequence starting at `i`; when there is none, minus the length of
// its maximal subpart (at least one byte), so that a decoder replaces exactly that many bytes.
int sequence(std::string_view s, std::size_t i) {
  const auto octet = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = octet(i);
  if (b0 < 0x80) return 1;
  int longueur;
  unsigned char min1 = 0x80, max1 = 0xBF;  // the second byte's range depends on the first
  if (b0 >= 0xC2 && b0 <= 0xDF) longueur = 2;
  else if (b0 >= 0xE0 && b0 <= 0xEF) {
    longueur = 3;
    if (b0 == 0xE0) min1 = 0xA0;        // overlong
    else if (b0 == 0xED) max1 = 0x9F;   // surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    longueur = 4;
    if (b0 == 0xF0) min1 = 0x90;        // overlong
    else if (b0 == 0xF4) max1 = 0x8F;   // beyond U+10FFFF
  } else {
    return -1;
  }
  for (int k = 1; k < longueur; ++k) {
    if (i + k >= s.size()) return -k;
    const unsigned char b = octet(i + k);
    const unsigned char bas = k == 1 ? min1 : 0x80, haut = k == 1 ? max1 : 0xBF;
    if (b < bas || b > haut) return -k;
  }
  return longueur;
}

}  // namespace

bool valide(std::string_view octets) {
  for (std::size_t i = 0; i < octets.size();) {
    // Runs of ASCII, eight bytes at a time: files of many megabytes are checked here.
    std::uint64_t mot;
    while (i + sizeof mot <= octets.size()) {
      std::memcpy(&mot, octets.data() + i, sizeof mot);
      if (mot & 0x8080808080808080ULL) break;
      i += sizeof mot;
    }
    if (i >= octets.size()) break;
    const int n = sequence(octets, i);
    if (n < 0) return false;
    i += static_cast<std::size_t>(n);
  }
  return true;
}

std::string avecRemplacement(std::string_view octets) {
  std::string texte;
  texte.reserve(octets.size());
  for (std::size_t i = 0; i < octets.size();) {
    const int n = sequence(octets, i);
    if (n > 0) {
      texte.append(octets.substr(i, static_cast<std::size_t>(n)));
      i += static_cast<std::size_t>(n);
    } else {
      texte += "\xEF\xBF\xBD";
      i += static_cast<std::size_t>(-n);
    }
  }
  return texte;
}

}  // namespace orvel::utf8
