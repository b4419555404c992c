/*
 * Holds 32-byte keys in libsodium's guarded memory. allouer initialises the library and returns a
 * zeroed block, which aleatoire then fills with random bytes. Comparison runs in constant time and
 * is false when either key holds no block.
 */
#include "coffre/secret.hpp"

#include <sodium.h>

namespace orvel::coffre {

void effacer(void* donnees, std::size_t taille) {
  if (donnees && taille) sodium_memzero(donnees, taille);
}

Resultat<CleSecrete> CleSecrete::allouer() {
  if (sodium_init() < 0) return Erreur::Interne;
  auto* octets = static_cast<unsigned char*>(sodium_malloc(taille));
  if (!octets) return Erreur::Interne;
  sodium_memzero(octets, taille);
  return CleSecrete(octets);
}

Resultat<CleSecrete> CleSecrete::aleatoire() {
  auto cle = allouer();
  if (cle) randombytes_buf(cle.valeur().data(), taille);
  return cle;
}

CleSecrete& CleSecrete::operator=(CleSecrete&& autre) noexcept {
  if (this != &autre) {
    if (octets_) sodium_free(octets_);
    // The moved-from key is left null, so its destructor frees nothing and each block has a single
    // owner.
    octets_ = std::exchange(autre.octets_, nullptr);
  }
  return *this;
}

CleSecrete::~CleSecrete() {
  if (octets_) sodium_free(octets_);  // sodium_free wipes before releasing
}

bool CleSecrete::operator==(const CleSecrete& autre) const {
  return octets_ && autre.octets_ && sodium_memcmp(octets_, autre.octets_, taille) == 0;
}

}  // namespace orvel::coffre
