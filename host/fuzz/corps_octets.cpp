// The byte body of a saved document: a raw body is taken as it is, a JSON body only as an array of
// integers from 0 to 255, given back byte for byte, and anything else is refused without a throw.
#include "base/texte_json.hpp"
#include "commandes/gestionnaires.hpp"
#include "verifier.hpp"

using namespace orvel;
using fuzz::verifier;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* donnees, std::size_t taille) {
  const std::vector<unsigned char> octets(donnees, donnees + taille);

  Corps brut;
  brut.octets = octets;
  const auto contenuBrut = commandes::contenuDuCorps(&brut);
  verifier(contenuBrut && *contenuBrut == octets);

  // The same bytes as the page's array of numbers.
  Corps tableau;
  tableau.valeurJson = json(octets);
  const auto contenuTableau = commandes::contenuDuCorps(&tableau);
  verifier(contenuTableau && *contenuTableau == octets);

  // The input as a JSON body.
  const std::string_view texte = fuzz::texte(donnees, taille);
  if (texte_json::refus(texte)) return 0;
  Corps corps;
  corps.valeurJson = json::parse(texte, nullptr, false);
  if (corps.valeurJson->is_discarded()) return 0;
  const auto contenu = commandes::contenuDuCorps(&corps);
  const json& v = *corps.valeurJson;
  const bool octetsSeulement = v.is_array() && std::all_of(v.begin(), v.end(), [](const json& e) {
    return e.is_number_integer() && e.get<std::int64_t>() >= 0 && e.get<std::int64_t>() <= 255;
  });
  verifier(contenu.has_value() == octetsSeulement);
  if (contenu) {
    verifier(contenu->size() == v.size());
    for (std::size_t i = 0; i < v.size(); ++i) verifier((*contenu)[i] == v[i].get<std::int64_t>());
  }
  return 0;
}
