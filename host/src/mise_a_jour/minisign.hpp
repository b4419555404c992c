#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "base/resultat.hpp"

// Signatures in the minisign format, verified with Ed25519: the legacy algorithm "Ed" signs the
// file itself, the pre-hashed "ED" its BLAKE2b-512; the trusted comment is signed with the
// signature ("global signature"), so that it cannot be swapped either.
namespace orvel::mise_a_jour::minisign {

struct ClePublique {
  std::array<unsigned char, 8> identifiant{};
  std::array<unsigned char, 32> octets{};
};

enum class Algorithme { Ed, EdPrehache };

struct Signature {
  Algorithme algorithme = Algorithme::EdPrehache;
  std::array<unsigned char, 8> identifiantCle{};
  std::array<unsigned char, 64> octets{};
  std::string commentaireFiable;
  std::array<unsigned char, 64> signatureGlobale{};
};

// The Base64 line of a public-key file, or the whole file.
Resultat<ClePublique, std::string> lireClePublique(std::string_view texte);
// The whole text of a signature file.
Resultat<Signature, std::string> lireSignature(std::string_view texte);
// Empty when `donnees` carry `signature` by `cle`, the reason otherwise.
Resultat<void, std::string> verifier(std::span<const unsigned char> donnees, const Signature& signature,
                                     const ClePublique& cle);

}  // namespace orvel::mise_a_jour::minisign
