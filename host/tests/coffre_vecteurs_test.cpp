// The vault files of donnees/coffre/graines (also the fuzzer's seeds), each with the outcome it
// must give, listed in donnees/coffre/vecteurs.json: opened with a password to an exact entry
// map, or refused with an exact code, and for a refusal of the reader, for the reason expected.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "base/fichiers.hpp"
#include "coffre/fichier_scelle.hpp"

namespace orvel {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const fs::path donnees = fs::path(ORVEL_TESTS_DIR) / "donnees" / "coffre";

json vecteurs() {
  std::ifstream f(donnees / "vecteurs.json");
  return json::parse(f);
}

// What the file gives: {"entrees": ...} or {"erreur": code, "raison": ...}.
json issue(const std::string& octets, const json& attendu) {
  auto fichier = coffre::format::lireFichierMotive(octets);
  if (!fichier)
    return {{"erreur", code(fichier.erreur().code)}, {"raison", fichier.erreur().raison}};
  if (!attendu.contains("motDePasse")) return {{"lu", true}};
  const std::string motDePasse = attendu.at("motDePasse");
  auto ouvert = coffre::ouvrirFichier(fichier.valeur(), coffre::Acces::MotDePasse, coffre::octetsDe(motDePasse));
  if (!ouvert) return {{"erreur", code(ouvert.erreur())}};
  return {{"entrees", ouvert.valeur().entrees}};
}

TEST(VecteursDuCoffre, ChaqueFichierDonneLIssueAttendue) {
  const json table = vecteurs();
  std::set<std::string> listes;
  ASSERT_TRUE(table.is_array() && !table.empty());
  for (const json& attendu : table) {
    const std::string nom = attendu.at("fichier");
    SCOPED_TRACE(nom);
    listes.insert(nom);
    auto octets = fichiers::lire(donnees / "graines" / nom);
    if (!octets) {
      ADD_FAILURE() << octets.erreur().description;
      continue;
    }
    const json obtenu = issue(octets.valeur(), attendu);
    if (attendu.contains("entrees")) {
      EXPECT_EQ(obtenu, json({{"entrees", attendu.at("entrees")}}));
      continue;
    }
    EXPECT_EQ(obtenu.value("erreur", json()), attendu.at("erreur")) << obtenu;
    if (attendu.contains("raison")) {
      EXPECT_EQ(obtenu.value("raison", json()), attendu.at("raison")) << obtenu;
    }
  }
  // A file added to the seeds comes with its outcome.
  for (const auto& entree : fs::directory_iterator(donnees / "graines"))
    EXPECT_TRUE(listes.contains(entree.path().filename().string()))
        << entree.path().filename() << " n'a pas d'issue dans vecteurs.json";
}

}  // namespace
}  // namespace orvel
