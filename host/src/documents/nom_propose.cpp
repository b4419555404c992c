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

}  // namespace

std::string nomProposeDepuisEntete(const std::optional<std::string>& valeur) {
  if (!valeur || !asciiVisibleOuTabulation(*valeur)) return {};
  const std::string& v = *valeur;
  std::string octets;
  octets.reserve(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) {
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
  return utf8::avecRemplacement(octets);
}

}  // namespace orvel::documents
