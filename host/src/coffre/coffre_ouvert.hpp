#pragma once

#include <string>

#include "coffre/format.hpp"
#include "coffre/secret.hpp"

namespace orvel {

// The open vault held by the session: what a save needs without deriving a key. It holds no
// entries; every read decrypts the file again.
struct CoffreOuvert {
  coffre::ParametresDerivation derivation;
  coffre::CleScellee motDePasse;
  coffre::CleScellee secours;
  coffre::CleSecrete cle;
  // The last save's file (sealed bytes only), its memory reused by the next save.
  std::string tamponFichier = {};
};

}  // namespace orvel
