/*
 * Parses the release manifest and its version strings, and names the platform the build targets.
 * lireManifeste rejects oversize text before parsing and parses JSON without exceptions. It then
 * checks each member's type in turn and returns a message naming the first problem. The version is
 * kept as text only once lireVersion accepts it, so callers can parse it again without it failing.
 */
#include "mise_a_jour/manifeste.hpp"

#include <charconv>

#include <nlohmann/json.hpp>

namespace orvel::mise_a_jour {

using nlohmann::json;

std::optional<Version> lireVersion(std::string_view texte) {
  Version v;
  for (std::size_t i = 0; i < v.parties.size(); ++i) {
    if (i > 0) {
      if (texte.empty() || texte.front() != '.') return std::nullopt;
      texte.remove_prefix(1);
    }
    // Digits only: no sign, no space, no leading zero that would give two spellings.
    if (texte.empty() || texte.front() < '0' || texte.front() > '9') return std::nullopt;
    // from_chars fails on a number too large for unsigned long, which rejects the whole version.
    const auto [fin, erreur] = std::from_chars(texte.data(), texte.data() + texte.size(), v.parties[i]);
    if (erreur != std::errc()) return std::nullopt;
    const auto lus = static_cast<std::size_t>(fin - texte.data());
    // A leading zero is allowed only for the number 0 itself: 1.02.3 is refused, while 1.0.3 is
    // accepted.
    if (lus > 1 && texte.front() == '0') return std::nullopt;
    texte.remove_prefix(lus);
  }
  if (!texte.empty()) return std::nullopt;
  return v;
}

namespace {

const json* membre(const json& objet, const char* cle, json::value_t type) {
  auto it = objet.find(cle);
  // A member present with another JSON type counts as absent, so the caller gives the same message
  // for both cases.
  return it != objet.end() && it->type() == type ? &*it : nullptr;
}

}  // namespace

Resultat<Manifeste, std::string> lireManifeste(std::string_view texte) {
  if (texte.size() > tailleMaximaleManifesteOctets) return std::string("manifeste trop volumineux");
  // With false as the third argument, nlohmann::json returns a discarded value instead of
  // throwing; that value is not an object, so malformed text fails the next check.
  const json racine = json::parse(texte, nullptr, false);
  if (!racine.is_object()) return std::string("manifeste : objet JSON attendu");
  Manifeste m;
  const json* version = membre(racine, "version", json::value_t::string);
  if (!version || !lireVersion(version->get_ref<const std::string&>()))
    return std::string("manifeste : version de la forme 1.2.3 attendue");
  m.version = version->get<std::string>();
  if (auto it = racine.find("notes"); it != racine.end()) {
    if (!it->is_string()) return std::string("manifeste : notes textuelles attendues");
    m.notes = it->get<std::string>();
  }
  const json* date = membre(racine, "date", json::value_t::string);
  if (!date) return std::string("manifeste : date attendue");
  m.date = date->get<std::string>();
  const json* plateformes = membre(racine, "plateformes", json::value_t::object);
  if (!plateformes) return std::string("manifeste : plateformes attendues");
  for (const auto& [nom, entree] : plateformes->items()) {
    if (!entree.is_object()) return "manifeste : plateforme " + nom + " illisible";
    const json* adresse = membre(entree, "adresse", json::value_t::string);
    const json* signature = membre(entree, "signature", json::value_t::string);
    if (!adresse || !signature) return "manifeste : adresse et signature attendues pour " + nom;
    if (!adresse->get_ref<const std::string&>().starts_with("https://"))
      return "manifeste : adresse https attendue pour " + nom;
    m.plateformes[nom] = {adresse->get<std::string>(), signature->get<std::string>()};
  }
  return m;
}

std::string_view plateformeCourante() {
#if defined(__linux__) && defined(__x86_64__)
  return "linux-x86_64";
#elif defined(__linux__) && defined(__aarch64__)
  return "linux-aarch64";
#else
  return "inconnue";
#endif
}

}  // namespace orvel::mise_a_jour
