// The bridge's envelope and the table's argument checks on arbitrary text: a message is read or
// refused with a text, never an exception; what reads is written back to the same call; the
// checks accept exactly the arguments that the command's definition asks for.
#include "commandes/executeur.hpp"
#include "commandes/gestionnaires.hpp"
#include "verifier.hpp"

using namespace orvel;
using fuzz::verifier;

namespace {

bool argumentsConformes(const DefinitionCommande& def, const json& arguments) {
  if (def.arguments.empty()) return arguments.is_null() || arguments.is_object();
  if (!arguments.is_object()) return false;
  for (const auto& attendu : def.arguments) {
    const auto it = arguments.find(std::string(attendu.cle));
    if (it == arguments.end()) return false;
    if (attendu.type == TypeArgument::Texte && !it->is_string()) return false;
    if (attendu.type == TypeArgument::Entrees &&
        (!it->is_object() || std::any_of(it->begin(), it->end(), [](const json& v) { return !v.is_string(); })))
      return false;
  }
  return true;
}

void verifierAppel(const std::string& nom, const json& arguments) {
  const DefinitionCommande* def = trouverCommande(nom);
  if (!def) return;
  const auto refus = verifierArguments(*def, arguments);
  if (!def->corpsOctets) verifier(!refus == argumentsConformes(*def, arguments));
  if (refus) verifier(!refus->empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* donnees, std::size_t taille) {
  const std::string_view texte = fuzz::texte(donnees, taille);
  auto message = lireMessagePont(texte);
  if (!message) {
    verifier(message.erreur().starts_with("message du pont "));
    return 0;
  }
  const MessagePont& lu = message.valeur();
  json enveloppe = {{"nom", lu.nom}};
  if (!lu.arguments.is_null()) enveloppe["arguments"] = lu.arguments;
  auto relu = lireMessagePont(enveloppe.dump(-1, ' ', false, json::error_handler_t::replace));
  verifier(relu.ok() && relu.valeur().nom == lu.nom && relu.valeur().arguments == lu.arguments);

  verifierAppel(lu.nom, lu.arguments);
  // The same arguments under each command's name, so that every definition meets them.
  for (const auto& def : tableDesCommandes()) verifierAppel(std::string(def.nom), lu.arguments);
  return 0;
}
