#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/erreurs.hpp"

namespace orvel {

using nlohmann::json;

// The answer to one call: a result, a rejection carrying one code of the closed list (or, for the
// two document commands only, their French message), or the bridge's own refusal of a malformed call.
struct Reponse {
  enum class Nature { Resultat, Rejet, Refus };
  Nature nature = Nature::Resultat;
  json valeur;  // result or rejection value
  std::string refus;
  // The result with its members in a stated order, where the page is told that order.
  std::optional<nlohmann::ordered_json> valeurOrdonnee;

  static Reponse resultat(json v) { return {Nature::Resultat, std::move(v), {}, {}}; }
  static Reponse resultatOrdonne(nlohmann::ordered_json v) { return {Nature::Resultat, json(v), {}, std::move(v)}; }
  static Reponse rejet(Erreur e) { return {Nature::Rejet, json(std::string(code(e))), {}, {}}; }
  static Reponse rejetDocument(std::string message) { return {Nature::Rejet, json(std::move(message)), {}, {}}; }
  static Reponse refuse(std::string texte) { return {Nature::Refus, nullptr, std::move(texte), {}}; }

  // The line form used by orvel-commandes and by the page's envelope.
  nlohmann::ordered_json enveloppe() const {
    switch (nature) {
      case Nature::Resultat:
        return {{"resultat", valeurOrdonnee ? *valeurOrdonnee : nlohmann::ordered_json(valeur)}};
      case Nature::Rejet: return {{"rejet", valeur}};
      case Nature::Refus: return {{"refus", refus}};
    }
    return {{"refus", "réponse inconnue"}};
  }
};

}  // namespace orvel
