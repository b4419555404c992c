#pragma once

#include <span>

#include "coffre/format.hpp"
#include "base/resultat.hpp"
#include "coffre/secret.hpp"

// Argon2id (version 0x13), 32-byte tag, no secret key and no associated data of its own.
namespace orvel::coffre::argon2id {

// libsodium computes one lane about twice as fast as the reference library; the reference library
// serves every other case (several lanes, salts other than 16 bytes). Both give the same bytes.
enum class Implementation { Automatique, Sodium, Reference };

// The parameters Argon2id accepts: at least one pass and one lane, 8 KiB per lane, 8 bytes of salt.
bool accepte(const ParametresDerivation& p, std::size_t tailleSel);

// "fichier-illisible" for parameters Argon2id refuses, "interne" when the derivation fails.
Resultat<CleSecrete> deriver(std::span<const unsigned char> secret, std::span<const unsigned char> sel,
                             const ParametresDerivation& p,
                             Implementation implementation = Implementation::Automatique);

}  // namespace orvel::coffre::argon2id
