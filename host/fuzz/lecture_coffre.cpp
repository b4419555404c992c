// The vault reader on arbitrary bytes: no crash, no leak, and what reads writes back to the same.
#include <string_view>

#include "coffre/fichier_scelle.hpp"
#include "verifier.hpp"

using namespace orvel::coffre;
using orvel::fuzz::verifier;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* donnees, std::size_t taille) {
  const std::string_view octets(reinterpret_cast<const char*>(donnees), taille);

  if (auto fichier = format::lireFichier(octets)) {
    // The writer's form of a file that reads is read back to the same records.
    const std::string reecrit = format::ecrireFichier(fichier.valeur());
    auto relu = format::lireFichier(reecrit);
    verifier(relu.ok() && format::ecrireFichier(relu.valeur()) == reecrit);

    // Opening goes as far as a cheap derivation allows (the seeds use small parameters).
    const ParametresDerivation& p = fichier.valeur().derivation;
    if (p.memoireKio <= 256 && p.iterations <= 2 && p.parallelisme <= 2) {
      auto ouvert = ouvrirFichier(fichier.valeur(), Acces::MotDePasse, octetsDe("cheval-correct"));
      verifier(ouvert.ok() || ouvert.erreur() == orvel::Erreur::AccesRefuse ||
               ouvert.erreur() == orvel::Erreur::FichierIllisible);
    }
  } else {
    const auto e = fichier.erreur();
    verifier(e == orvel::Erreur::FichierIllisible || e == orvel::Erreur::VersionInconnue);
  }

  // The plain entry map: what parses serialises to a text that parses to the same map.
  if (auto entrees = format::analyserEntrees(octets)) {
    auto texte = format::serialiserEntrees(*entrees);
    verifier(texte.ok());
    auto relu = format::analyserEntrees(std::string_view(texte.valeur().data(), texte.valeur().size()));
    verifier(relu && *relu == *entrees);
  }

  normaliserCodeSecours(octets);
  return 0;
}
