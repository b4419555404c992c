#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "commandes/contexte.hpp"
#include "commandes/reponse.hpp"

namespace orvel {

// Entrees: an object of texts. Textes: an array of texts. Epissures: an array of
// {"cle": text, "debut": natural, "longueur": natural, "texte": text}.
enum class TypeArgument { Texte, Entrees, Textes, Epissures };

struct ArgumentAttendu {
  std::string_view cle;
  TypeArgument type;
};

using Gestionnaire = std::function<Reponse(Contexte&, const Appel&)>;

struct DefinitionCommande {
  std::string_view nom;
  std::vector<ArgumentAttendu> arguments;
  bool corpsOctets = false;  // takes a raw byte body instead of arguments
  Gestionnaire executer;
  // May answer megabytes (a whole entry map, a file's text): the page asks for the answer as a
  // response body rather than as a script value.
  bool reponseVolumineuse = false;
};

// Every command of the bridge: the seventeen, then the host services.
const std::vector<DefinitionCommande>& tableDesCommandes();
const DefinitionCommande* trouverCommande(std::string_view nom);

// Checks the arguments against the definition; the bridge's refusal text when they do not fit.
std::optional<std::string> verifierArguments(const DefinitionCommande& def, const json& arguments);

// Looks up, checks and runs one call on the calling thread.
Reponse executer(Contexte& ctx, std::string_view nom, const json& arguments, const Corps* corps);

}  // namespace orvel
