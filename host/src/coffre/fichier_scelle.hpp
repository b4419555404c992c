#pragma once

#include <span>
#include <string>

#include <nlohmann/json.hpp>

#include "coffre/coffre_ouvert.hpp"
#include "coffre/format.hpp"
#include "base/resultat.hpp"
#include "coffre/scellement.hpp"

// The steps the vault commands share with the backups, the transfer and the exchange files.
namespace orvel::coffre {

enum class Acces { MotDePasse, Secours };

// A file opened through one way in.
struct CoffreDechiffre {
  CleSecrete cle;
  nlohmann::json entrees;
};

// Opens the way in with the secret (the typed password, or a recovery code already normalised),
// then the content: "acces-refuse", "fichier-illisible" or "interne".
Resultat<CoffreDechiffre> ouvrirFichier(const Fichier& fichier, Acces acces, std::span<const unsigned char> secret);

// The bytes of a file holding `entrees` sealed under `cle` with a fresh nonce.
Resultat<std::string> construireFichier(const ParametresDerivation& derivation, const CleScellee& motDePasse,
                                        const CleScellee& secours, const CleSecrete& cle,
                                        const nlohmann::json& entrees);
Resultat<std::string> construireFichier(const CoffreOuvert& coffre, const nlohmann::json& entrees);

}  // namespace orvel::coffre
