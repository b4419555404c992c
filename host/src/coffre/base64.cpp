#include "coffre/base64.hpp"

#include <array>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

// Two characters per 12 bits: the encoder looks up half a group at a time.
constexpr std::array<std::array<char, 2>, 4096> paires = [] {
  std::array<std::array<char, 2>, 4096> t{};
  for (unsigned i = 0; i < 4096; ++i) t[i] = {alphabet[i >> 6], alphabet[i & 63]};
  return t;
}();

// Each character's six bits already in their place within a group's 24; an invalid character
// sets bit 24, so that one test after the loop refuses the text.
constexpr std::uint32_t horsAlphabet = 1u << 24;
template <unsigned Decalage>
constexpr std::array<std::uint32_t, 256> decales = [] {
  std::array<std::uint32_t, 256> t{};
  for (unsigned c = 0; c < 256; ++c) t[c] = valeurs[c] == invalide ? horsAlphabet : std::uint32_t{valeurs[c]} << Decalage;
  return t;
}();

std::uint32_t groupe(const unsigned char* c) {
  return decales<18>[c[0]] | decales<12>[c[1]] | decales<6>[c[2]] | decales<0>[c[3]];
}

#if defined(__x86_64__)
// Thirty-two characters a time with AVX2, by nibble tables: the high and the low nibble of each
// character each pick a class mask, and a character is in the alphabet exactly when its two masks
// share no bit; the high nibble (and "/") then picks what to add to the character for its six
// bits, which are packed by two multiply-adds and two shuffles. Only while at least 44 characters
// remain: the 32-byte store, of which 24 count, stays within the output, and the last group, which
// may hold padding, is left to the scalar code. Answers the characters decoded, or nothing when
// one is outside the alphabet.
__attribute__((target("avx2"))) std::optional<std::size_t> decoderBlocsAvx2(const unsigned char* c, std::size_t taille,
                                                                             unsigned char* sortie) {
  const __m256i lutBas = _mm256_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A, 0x1B,
                                          0x1B, 0x1B, 0x1A, 0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                                          0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
  const __m256i lutHaut = _mm256_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10, 0x10,
                                           0x10, 0x10, 0x10, 0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10,
                                           0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
  const __m256i decalages = _mm256_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 19, 4, -65,
                                             -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m256i masque = _mm256_set1_epi8(0x2F);
  const __m256i rangement = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2, 1, 0, 6, 5, 4,
                                             10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  const __m256i contigus = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);
  __m256i refus = _mm256_setzero_si256();
  std::size_t lus = 0;
  for (; taille - lus >= 44; lus += 32, sortie += 24) {
    const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c + lus));
    const __m256i haut = _mm256_and_si256(_mm256_srli_epi32(t, 4), masque);
    const __m256i bas = _mm256_and_si256(t, masque);
    refus = _mm256_or_si256(refus, _mm256_and_si256(_mm256_shuffle_epi8(lutBas, bas), _mm256_shuffle_epi8(lutHaut, haut)));
    const __m256i barre = _mm256_cmpeq_epi8(t, masque);
    const __m256i six = _mm256_add_epi8(t, _mm256_shuffle_epi8(decalages, _mm256_add_epi8(barre, haut)));
    const __m256i douze = _mm256_maddubs_epi16(six, _mm256_set1_epi32(0x01400140));
    const __m256i vingtQuatre = _mm256_madd_epi16(douze, _mm256_set1_epi32(0x00011000));
    const __m256i octets = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(vingtQuatre, rangement), contigus);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(sortie), octets);
  }
  if (!_mm256_testz_si256(refus, refus)) return std::nullopt;
  return lus;
}

bool avecAvx2() {
  static const bool oui = __builtin_cpu_supports("avx2");
  return oui;
}
#endif

}  // namespace

char* encoderVers(char* sortie, std::span<const unsigned char> octets) {
  const unsigned char* p = octets.data();
  std::size_t reste = octets.size();
  // Six bytes a time from one eight-byte load, eight characters in one store.
  for (; reste >= 8; p += 6, reste -= 6, sortie += 8) {
    std::uint64_t w;
    std::memcpy(&w, p, 8);
    w = __builtin_bswap64(w);
    const auto a = static_cast<unsigned>(w >> 40), b = static_cast<unsigned>(w >> 16);
    char huit[8];
    std::memcpy(huit, paires[(a >> 12) & 4095].data(), 2);
    std::memcpy(huit + 2, paires[a & 4095].data(), 2);
    std::memcpy(huit + 4, paires[(b >> 12) & 4095].data(), 2);
    std::memcpy(huit + 6, paires[b & 4095].data(), 2);
    std::memcpy(sortie, huit, 8);
  }
  for (; reste >= 3; p += 3, reste -= 3, sortie += 4) {
    const unsigned v = (p[0] << 16) | (p[1] << 8) | p[2];
    std::memcpy(sortie, paires[v >> 12].data(), 2);
    std::memcpy(sortie + 2, paires[v & 4095].data(), 2);
  }
  if (reste == 1) {
    const unsigned v = p[0] << 16;
    const char fin[] = {alphabet[v >> 18], alphabet[(v >> 12) & 63], '=', '='};
    std::memcpy(sortie, fin, 4);
    sortie += 4;
  } else if (reste == 2) {
    const unsigned v = (p[0] << 16) | (p[1] << 8);
    const char fin[] = {alphabet[v >> 18], alphabet[(v >> 12) & 63], alphabet[(v >> 6) & 63], '='};
    std::memcpy(sortie, fin, 4);
    sortie += 4;
  }
  return sortie;
}

void encoderDans(std::string& sortie, std::span<const unsigned char> octets) {
  const std::size_t debut = sortie.size();
  sortie.resize(debut + tailleEncodee(octets.size()));
  encoderVers(sortie.data() + debut, octets);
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
  std::uint32_t refus = 0;  // any invalid character leaves bit 24 here
  std::size_t n = 0, g = 0;
#if defined(__x86_64__)
  if (avecAvx2() && texte.size() >= 44) {
    const auto lus = decoderBlocsAvx2(c, texte.size(), sortie);
    if (!lus) return std::nullopt;
    c += *lus, g = *lus / 4, n = *lus / 4 * 3;
  }
#endif
  // Two groups a time, stored as eight bytes of which six count: the two beyond are overwritten
  // by the next store, and the last group (decoded below) leaves room for them.
  for (; g + 3 <= groupes; g += 2, c += 8, n += 6) {
    const std::uint32_t u = groupe(c), v = groupe(c + 4);
    refus |= u | v;
    const std::uint64_t w = __builtin_bswap64((std::uint64_t{u} << 40) | (std::uint64_t{v} << 16));
    std::memcpy(sortie + n, &w, 8);
  }
  for (; g + 1 < groupes; ++g, c += 4, n += 3) {
    const std::uint32_t u = groupe(c);
    refus |= u;
    sortie[n] = static_cast<unsigned char>(u >> 16);
    sortie[n + 1] = static_cast<unsigned char>(u >> 8);
    sortie[n + 2] = static_cast<unsigned char>(u);
  }
  if (refus & horsAlphabet) return std::nullopt;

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
