#pragma once

#include <string>

#include "coffre/carte_gardee.hpp"
#include "coffre/format.hpp"
#include "coffre/secret.hpp"

namespace orvel {

// The open vault held by the session: what a save needs without deriving a key. Every read
// decrypts the file again; the map last read or saved is kept only for saves of its changes.
struct CoffreOuvert {
  coffre::ParametresDerivation derivation;
  coffre::CleScellee motDePasse;
  coffre::CleScellee secours;
  coffre::CleSecrete cle;
  // The file last saved or read, its memory reused by the next save or read.
  std::string tamponFichier = {};
  coffre::CarteGardee gardee = {};
};

}  // namespace orvel
