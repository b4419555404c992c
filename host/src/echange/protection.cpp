#include "echange/protection.hpp"

#include <mutex>

#include "coffre/fichier_scelle.hpp"

namespace orvel::echange {

namespace {
constexpr const char* membreContenu = "contenu";

// A protected file may ask for up to 1 GiB per derivation: one at a time, the others wait, so
// that several files handed over at once never add up.
std::mutex& verrouDerivation() {
  static std::mutex verrou;
  return verrou;
}
}  // namespace

Resultat<std::string> protegerTexte(const std::string& texte, std::string_view motDePasse) {
  std::lock_guard unSeul(verrouDerivation());
  auto acces = coffre::creerAcces(motDePasse);
  if (!acces) return acces.erreur();
  auto& a = acces.valeur();
  coffre::effacer(a.codeSecours.data(), a.codeSecours.size());  // nobody is ever to know it
  return coffre::construireFichier(a.derivation, a.motDePasse, a.secours, a.cle,
                                   nlohmann::json{{membreContenu, texte}});
}

Resultat<std::string> dechiffrerTexte(std::string_view fichier, std::string_view motDePasse) {
  auto lu = coffre::format::lireFichier(fichier);
  if (!lu) return lu.erreur();
  auto ouvert = [&] {
    std::lock_guard unSeul(verrouDerivation());
    return coffre::ouvrirFichier(lu.valeur(), coffre::Acces::MotDePasse, coffre::octetsDe(motDePasse));
  }();
  if (!ouvert) return ouvert.erreur();
  const auto& entrees = ouvert.valeur().entrees;
  const auto contenu = entrees.find(membreContenu);
  if (contenu == entrees.end()) return Erreur::FichierIllisible;  // a vault, not an exchange
  return contenu->get<std::string>();
}

}  // namespace orvel::echange
