#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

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

// A file opened through one way in, its map as canonical text (see ouvrirContenuEnTexte).
struct CoffreDechiffreEnTexte {
  CleSecrete cle;
  std::string carte;
};

// Opens the way in with the secret (the typed password, or a recovery code already normalised),
// then the content: "acces-refuse", "fichier-illisible" or "interne".
Resultat<CoffreDechiffre> ouvrirFichier(const Fichier& fichier, Acces acces, std::span<const unsigned char> secret);
Resultat<CoffreDechiffreEnTexte> ouvrirFichierEnTexte(const Fichier& fichier, Acces acces,
                                                      std::span<const unsigned char> secret);
Resultat<CoffreDechiffreEnTexte> ouvrirFichierEnTexte(const format::FichierEnPlace& fichier, Acces acces,
                                                      std::span<const unsigned char> secret, Marges marges = {});

// The content of a file read in place, opened with the content key (see ouvrirContenuEnTexte).
Resultat<std::string> ouvrirContenuEnTexte(const format::FichierEnPlace& fichier, const CleSecrete& cle,
                                           Marges marges = {});

// The bytes of a file holding `entrees` sealed under `cle` with a fresh nonce.
Resultat<std::string> construireFichier(const ParametresDerivation& derivation, const CleScellee& motDePasse,
                                        const CleScellee& secours, const CleSecrete& cle,
                                        const nlohmann::json& entrees);
Resultat<std::string> construireFichier(const CoffreOuvert& coffre, const nlohmann::json& entrees);

// The same from a map's canonical text, sealed as it is and straight into the file's buffer.
Resultat<std::string> construireFichier(const ParametresDerivation& derivation, const CleScellee& motDePasse,
                                        const CleScellee& secours, const CleSecrete& cle,
                                        format::CarteCanonique carte);
Resultat<std::string> construireFichier(const CoffreOuvert& coffre, format::CarteCanonique carte);

// The same from a map's text not checked yet, into the open vault's reused buffer
// (coffre.tamponFichier), whose bytes are the file: checked on a second thread while it is sealed,
// instead of one pass after the other; a refusal stops the seal. Nothing when the text is not
// canonical (the buffer's bytes are then no file), for the caller to read the map the ordinary way.
std::optional<Resultat<void>> construireFichierSiCanonique(CoffreOuvert& coffre, std::string_view texte);

// The same for a map its caller built canonical (the kept map with changes written as the
// canonical form writes them): sealed without checking it again.
Resultat<void> construireFichierDeCarteConstruite(CoffreOuvert& coffre, std::string_view carte);

}  // namespace orvel::coffre
