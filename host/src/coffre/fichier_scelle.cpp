#include "coffre/fichier_scelle.hpp"

namespace orvel::coffre {

Resultat<CoffreDechiffre> ouvrirFichier(const Fichier& fichier, Acces acces, std::span<const unsigned char> secret) {
  const bool parMotDePasse = acces == Acces::MotDePasse;
  auto cle = ouvrirCle(parMotDePasse ? fichier.motDePasse : fichier.secours, secret,
                       parMotDePasse ? etiquettes::motDePasse : etiquettes::secours, fichier.derivation);
  if (!cle) return cle.erreur();
  auto entrees = ouvrirContenu(fichier.contenu, cle.valeur());
  if (!entrees) return entrees.erreur();
  return CoffreDechiffre{std::move(cle).valeur(), std::move(entrees).valeur()};
}

Resultat<std::string> construireFichier(const ParametresDerivation& derivation, const CleScellee& motDePasse,
                                        const CleScellee& secours, const CleSecrete& cle,
                                        const nlohmann::json& entrees) {
  auto contenu = chiffrerContenu(entrees, cle);
  if (!contenu) return contenu.erreur();
  return format::ecrireFichier(derivation, motDePasse, secours, contenu.valeur().nonce, contenu.valeur().octets());
}

Resultat<std::string> construireFichier(const CoffreOuvert& coffre, const nlohmann::json& entrees) {
  return construireFichier(coffre.derivation, coffre.motDePasse, coffre.secours, coffre.cle, entrees);
}

}  // namespace orvel::coffre
