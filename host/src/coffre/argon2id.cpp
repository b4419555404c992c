/*
 * Checks the Argon2id parameters, then picks libsodium when it can compute them (one lane and a
 * salt of crypto_pwhash_SALTBYTES) and the reference library otherwise. It derives a key of
 * CleSecrete::taille bytes into freshly allocated CleSecrete storage. Any nonzero status from
 * either library becomes Erreur::Interne.
 */
#include "coffre/argon2id.hpp"

#include <argon2.h>
#include <sodium.h>

namespace orvel::coffre::argon2id {

bool accepte(const ParametresDerivation& p, std::size_t tailleSel) {
  // The 8ull widens the product before the comparison; with four lanes, for example, memoireKio
  // must be at least 32.
  return p.parallelisme >= 1 && p.iterations >= 1 && p.memoireKio >= 8 &&
         p.memoireKio >= 8ull * p.parallelisme && tailleSel >= 8;
}

Resultat<CleSecrete> deriver(std::span<const unsigned char> secret, std::span<const unsigned char> sel,
                             const ParametresDerivation& p, Implementation implementation) {
  if (!accepte(p, sel.size())) return Erreur::FichierIllisible;
  const bool sodiumPossible = p.parallelisme == 1 && sel.size() == crypto_pwhash_SALTBYTES;
  if (implementation == Implementation::Automatique)
    implementation = sodiumPossible ? Implementation::Sodium : Implementation::Reference;
  // An explicit request for libsodium that it cannot serve fails here instead of falling back.
  if (implementation == Implementation::Sodium && !sodiumPossible) return Erreur::Interne;

  auto cle = CleSecrete::allouer();
  if (!cle) return cle;
  // An empty secret still needs a valid pointer for both libraries.
  static const unsigned char vide = 0;
  const unsigned char* octets = secret.empty() ? &vide : secret.data();
  int statut;
  if (implementation == Implementation::Sodium) {
    // libsodium takes memory in bytes: 65536 KiB becomes 67108864.
    statut = crypto_pwhash(cle.valeur().data(), CleSecrete::taille, reinterpret_cast<const char*>(octets),
                           secret.size(), sel.data(), p.iterations,
                           static_cast<std::size_t>(p.memoireKio) * 1024, crypto_pwhash_ALG_ARGON2ID13);
  } else {
    statut = argon2id_hash_raw(p.iterations, p.memoireKio, p.parallelisme, octets, secret.size(),
                               sel.data(), sel.size(), cle.valeur().data(), CleSecrete::taille);
  }
  if (statut != 0) return Erreur::Interne;
  return cle;
}

}  // namespace orvel::coffre::argon2id
