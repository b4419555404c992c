#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "base/erreurs.hpp"
#include "base/utf8.hpp"
#include "coffre/lecture_json.hpp"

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
  // The result already as compact JSON text (a map read from the vault, checked as it was
  // decrypted): the envelope takes it as it is, and no tree is built for it.
  std::optional<std::string> resultatEnTexte;

  static Reponse resultat(json v) { return {Nature::Resultat, std::move(v), {}, {}, {}}; }
  static Reponse resultatOrdonne(nlohmann::ordered_json v) { return {Nature::Resultat, json(v), {}, std::move(v), {}}; }
  static Reponse resultatJson(std::string texte) {
    return {Nature::Resultat, nullptr, {}, {}, std::move(texte)};
  }
  static Reponse rejet(Erreur e) { return {Nature::Rejet, json(std::string(code(e))), {}, {}, {}}; }
  static Reponse rejetDocument(std::string message) { return {Nature::Rejet, json(std::move(message)), {}, {}, {}}; }
  static Reponse refuse(std::string texte) { return {Nature::Refus, nullptr, std::move(texte), {}, {}}; }

  // The line form used by orvel-commandes and by the page's envelope.
  nlohmann::ordered_json enveloppe() const {
    switch (nature) {
      case Nature::Resultat:
        if (resultatEnTexte) return {{"resultat", nlohmann::ordered_json::parse(*resultatEnTexte)}};
        return {{"resultat", valeurOrdonnee ? *valeurOrdonnee : nlohmann::ordered_json(valeur)}};
      case Nature::Rejet: return {{"rejet", valeur}};
      case Nature::Refus: return {{"refus", refus}};
    }
    return {{"refus", "réponse inconnue"}};
  }

  // The same envelope as text, written straight from the value: a result of ten megabytes is
  // never copied as a tree first. `membresAvant` ("\"id\":3,") opens the object.
  std::string texteEnveloppe(std::string_view membresAvant = {}) const {
    std::string s;
    if (resultatEnTexte) s.reserve(resultatEnTexte->size() + membresAvant.size() + 16);
    s.push_back('{');
    s.append(membresAvant);
    switch (nature) {
      case Nature::Resultat:
        s.append("\"resultat\":");
        if (resultatEnTexte) s.append(*resultatEnTexte);
        else if (valeurOrdonnee) ajouterJson(s, *valeurOrdonnee);
        else ajouterJson(s, valeur);
        break;
      case Nature::Rejet:
        s.append("\"rejet\":");
        ajouterJson(s, valeur);
        break;
      case Nature::Refus:
        s.append("\"refus\":");
        ajouterJson(s, json(refus));
        break;
    }
    s.push_back('}');
    return s;
  }

  // Compact JSON appended to `s`, as dump() writes it with invalid UTF-8 replaced; strings (the
  // texts of a read map) go through the fast writer when they are valid UTF-8.
  template <class Json>
  static void ajouterJson(std::string& s, const Json& valeur) {
    if constexpr (std::is_same_v<Json, json>) {
      switch (valeur.type()) {
        case json::value_t::object: {
          s.push_back('{');
          bool premier = true;
          for (const auto& [cle, membre] : valeur.template get_ref<const json::object_t&>()) {
            if (!premier) s.push_back(',');
            premier = false;
            ajouterTexte(s, cle);
            s.push_back(':');
            ajouterJson(s, membre);
          }
          s.push_back('}');
          return;
        }
        case json::value_t::array: {
          s.push_back('[');
          bool premier = true;
          for (const auto& element : valeur) {
            if (!premier) s.push_back(',');
            premier = false;
            ajouterJson(s, element);
          }
          s.push_back(']');
          return;
        }
        case json::value_t::string: ajouterTexte(s, valeur.template get_ref<const std::string&>()); return;
        default: break;
      }
    }
    nlohmann::detail::serializer<Json> ecrivain(nlohmann::detail::output_adapter<char>(s), ' ',
                                                json::error_handler_t::replace);
    ecrivain.dump(valeur, false, false, 0);
  }

  static void ajouterTexte(std::string& s, const std::string& texte) {
    if (utf8::valide(texte)) {
      coffre::lecture_json::ecrireTexte(s, texte);
      return;
    }
    nlohmann::detail::serializer<json> ecrivain(nlohmann::detail::output_adapter<char>(s), ' ',
                                                json::error_handler_t::replace);
    ecrivain.dump(json(texte), false, false, 0);
  }
};

}  // namespace orvel
