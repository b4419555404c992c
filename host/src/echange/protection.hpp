#pragma once

#include <string>
#include <string_view>

#include "base/resultat.hpp"

// Protected exchange texts: files of the vault format whose entry map holds the single member
// "contenu", sealed under a password chosen for one exchange.
namespace orvel::echange {

// The protected text of `texte`: "mot-de-passe-trop-court" or "interne". Its recovery way in is
// sealed under a code that is drawn and forgotten at once.
Resultat<std::string> protegerTexte(const std::string& texte, std::string_view motDePasse);

// The text protected in `fichier`: "fichier-illisible", "version-inconnue" or "acces-refuse".
// The password rule is not applied: a short password simply does not open.
Resultat<std::string> dechiffrerTexte(std::string_view fichier, std::string_view motDePasse);

}  // namespace orvel::echange
