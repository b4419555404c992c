#include "coffre/base64.hpp"

#include <sodium.h>

namespace orvel::coffre::base64 {

std::string encoder(std::span<const unsigned char> octets) {
  const std::size_t taille = sodium_base64_ENCODED_LEN(octets.size(), sodium_base64_VARIANT_ORIGINAL);
  std::string texte(taille, '\0');  // the terminator sodium writes is cut below
  sodium_bin2base64(texte.data(), taille, octets.data(), octets.size(), sodium_base64_VARIANT_ORIGINAL);
  texte.resize(taille - 1);
  return texte;
}

std::optional<std::vector<unsigned char>> decoder(std::string_view texte) {
  std::vector<unsigned char> octets(texte.size() / 4 * 3 + 3);
  std::size_t longueur = 0;
  // No characters to ignore and no end pointer: the whole text must be Base64, padding included,
  // and sodium refuses non-zero unused bits.
  if (sodium_base642bin(octets.data(), octets.size(), texte.data(), texte.size(), nullptr, &longueur,
                        nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
    return std::nullopt;
  octets.resize(longueur);
  return octets;
}

}  // namespace orvel::coffre::base64
