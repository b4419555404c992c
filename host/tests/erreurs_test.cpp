// The page's list of host error codes is the host's own, in the same order.
#include <gtest/gtest.h>

#include <filesystem>
#include <cerrno>
#include <clocale>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "base/erreurs.hpp"
#include "base/erreurs_systeme.hpp"

namespace orvel {
namespace {

namespace fs = std::filesystem;

const fs::path listePage =
    fs::path(ORVEL_TESTS_DIR) / ".." / ".." / "interface" / "src" / "hote" / "erreurs.ts";

// The quoted codes of `export const codesErreur = [ ... ]`.
std::vector<std::string> codesDeLaPage() {
  std::ifstream f(listePage);
  std::stringstream texte;
  texte << f.rdbuf();
  const std::string s = texte.str();
  const auto debut = s.find("codesErreur = [");
  if (debut == std::string::npos) return {};
  const auto fin = s.find(']', debut);
  const std::string liste = s.substr(debut, fin - debut);
  std::vector<std::string> codes;
  const std::regex code("'([^']*)'");
  for (auto it = std::sregex_iterator(liste.begin(), liste.end(), code); it != std::sregex_iterator(); ++it)
    codes.push_back((*it)[1]);
  return codes;
}

TEST(ListeDesErreurs, LaPageConnaitLesMemesCodesDansLeMemeOrdre) {
  const std::vector<std::string> page = codesDeLaPage();
  ASSERT_FALSE(page.empty()) << "liste introuvable dans " << listePage;
  std::vector<std::string> hote(codesErreur.begin(), codesErreur.end());
  EXPECT_EQ(page, hote);
  for (const auto& c : hote) EXPECT_FALSE(c.empty()) << "un code de l'énumération n'a pas de texte";
}

// The teacher reads the system's causes in French, under any locale, unknown numbers included.
TEST(DescriptionSysteme, FrancaiseQuelleQueSoitLaLocale) {
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(descriptionSysteme(ENOENT), "dossier ou fichier introuvable");
  EXPECT_EQ(descriptionSysteme(ENOSPC), "plus de place sur le disque");
  EXPECT_EQ(descriptionSysteme(std::make_error_code(std::errc::permission_denied)), "accès refusé");
  EXPECT_EQ(descriptionSysteme(std::error_code(EROFS, std::system_category())), "disque en lecture seule");
  EXPECT_EQ(descriptionSysteme(9999), "erreur système n° 9999");
}

}  // namespace
}  // namespace orvel
