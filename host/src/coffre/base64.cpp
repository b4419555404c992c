#include "coffre/base64.hpp"

#include <array>

namespace orvel::coffre::base64 {

namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr unsigned char invalide = 0xFF;

constexpr std::array<unsigned char, 256> valeurs = [] {
  std::array<unsigned char, 256> t{};
  t.fill(invalide);
  for (unsigned char i = 0; i < 64; ++i) t[static_cast<unsigned char>(alphabet[i])] = i;
  return t;
}();

}  // namespace

void encoderDans(std::string& sortie, std::span<const unsigned char> octets) {
  sortie.reserve(sortie.size() + tailleEncodee(octets.size()));
  std::array<char, 4096> morceau;  // encoded a piece at a time, appended in one go
  std::size_t n = 0;
  std::size_t i = 0;
  for (; i + 3 <= octets.size(); i += 3) {
    const unsigned v = (octets[i] << 16) | (octets[i + 1] << 8) | octets[i + 2];
    morceau[n] = alphabet[v >> 18];
    morceau[n + 1] = alphabet[(v >> 12) & 63];
    morceau[n + 2] = alphabet[(v >> 6) & 63];
    morceau[n + 3] = alphabet[v & 63];
    n += 4;
    if (n == morceau.size()) {
      sortie.append(morceau.data(), n);
      n = 0;
    }
  }
  sortie.append(morceau.data(), n);
  const std::size_t reste = octets.size() - i;
  if (reste == 1) {
    const unsigned v = octets[i] << 16;
    const char fin[] = {alphabet[v >> 18], alphabet[(v >> 12) & 63], '=', '='};
    sortie.append(fin, 4);
  } else if (reste == 2) {
    const unsigned v = (octets[i] << 16) | (octets[i + 1] << 8);
    const char fin[] = {alphabet[v >> 18], alphabet[(v >> 12) & 63], alphabet[(v >> 6) & 63], '='};
    sortie.append(fin, 4);
  }
}

std::string encoder(std::span<const unsigned char> octets) {
  std::string texte;
  encoderDans(texte, octets);
  return texte;
}

std::optional<std::size_t> decoderDans(std::string_view texte, unsigned char* sortie) {
  if (texte.size() % 4 != 0) return std::nullopt;
  if (texte.empty()) return 0;
  const auto* c = reinterpret_cast<const unsigned char*>(texte.data());
  const std::size_t groupes = texte.size() / 4;
  unsigned char refus = 0;  // any invalid character leaves its high bit here
  std::size_t n = 0;
  for (std::size_t g = 0; g + 1 < groupes; ++g, c += 4) {
    const unsigned a = valeurs[c[0]], b = valeurs[c[1]], d = valeurs[c[2]], e = valeurs[c[3]];
    refus |= a | b | d | e;
    const unsigned v = (a << 18) | (b << 12) | (d << 6) | e;
    sortie[n] = static_cast<unsigned char>(v >> 16);
    sortie[n + 1] = static_cast<unsigned char>(v >> 8);
    sortie[n + 2] = static_cast<unsigned char>(v);
    n += 3;
  }
  if (refus & 0x80) return std::nullopt;

  // The last group: padding only here, and the bits it leaves unused must be zero.
  const unsigned a = valeurs[c[0]], b = valeurs[c[1]];
  if (a == invalide || b == invalide) return std::nullopt;
  if (c[2] == '=') {
    if (c[3] != '=' || (b & 15) != 0) return std::nullopt;
    sortie[n++] = static_cast<unsigned char>((a << 2) | (b >> 4));
    return n;
  }
  const unsigned d = valeurs[c[2]];
  if (d == invalide) return std::nullopt;
  if (c[3] == '=') {
    if ((d & 3) != 0) return std::nullopt;
    const unsigned v = (a << 18) | (b << 12) | (d << 6);
    sortie[n++] = static_cast<unsigned char>(v >> 16);
    sortie[n++] = static_cast<unsigned char>(v >> 8);
    return n;
  }
  const unsigned e = valeurs[c[3]];
  if (e == invalide) return std::nullopt;
  const unsigned v = (a << 18) | (b << 12) | (d << 6) | e;
  sortie[n++] = static_cast<unsigned char>(v >> 16);
  sortie[n++] = static_cast<unsigned char>(v >> 8);
  sortie[n++] = static_cast<unsigned char>(v);
  return n;
}

std::optional<std::vector<unsigned char>> decoder(std::string_view texte) {
  std::vector<unsigned char> octets(tailleDecodeeMaximale(texte.size()));
  const auto n = decoderDans(texte, octets.data());
  if (!n) return std::nullopt;
  octets.resize(*n);
  return octets;
}

}  // namespace orvel::coffre::base64
