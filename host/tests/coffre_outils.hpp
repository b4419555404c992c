#pragma once

// Vault files made through the vault's own API with small derivation parameters: the format lets
// each file carry its own, so tests pay a real 64 MiB derivation only where they mean to.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "coffre/fichier_scelle.hpp"
#include "commandes/table.hpp"
#include "depot/dossier.hpp"
#include "depot/fichier_coffre.hpp"
#include "outils_test.hpp"

namespace orvel::test {

inline constexpr coffre::ParametresDerivation parametresLegers{64, 1, 1};

struct CoffreLeger {
  coffre::Fichier fichier;
  std::string octets;
  coffre::CleSecrete cle;
};

// A vault whose recovery secret is `codeSecours` once normalised.
inline CoffreLeger fabriquerCoffre(const std::string& motDePasse, const std::string& codeSecours,
                                   const json& entrees,
                                   const coffre::ParametresDerivation& parametres = parametresLegers) {
  using namespace coffre;
  auto cle = CleSecrete::aleatoire();
  auto mdp = scellerCle(cle.valeur(), octetsDe(motDePasse), etiquettes::motDePasse, parametres);
  const TexteSecret code = normaliserCodeSecours(codeSecours);
  auto secours = scellerCle(cle.valeur(), octetsDe(code), etiquettes::secours, parametres);
  auto contenu = scellerContenu(entrees, cle.valeur());
  EXPECT_TRUE(mdp && secours && contenu);
  Fichier f{parametres, mdp.valeur(), secours.valeur(), contenu.valeur()};
  std::string octets = format::ecrireFichier(f);
  return {std::move(f), std::move(octets), std::move(cle).valeur()};
}

inline void deposerCoffre(const std::filesystem::path& dossier, const std::string& octets) {
  ASSERT_TRUE(depot::ecrireFichierCoffre(dossier, octets).ok());
}

inline Reponse appeler(Banc& banc, std::string_view nom, const json& arguments = nullptr) {
  return lue(executer(banc.ctx, nom, arguments, nullptr));
}

// The rejection's code, or "" for a success.
inline std::string codeDe(const Reponse& r) {
  return r.nature == Reponse::Nature::Rejet ? r.valeur.get<std::string>() : std::string();
}

}  // namespace orvel::test
