/*
 * Checks choisirPeinture, which decides on processor rendering from the files in a given device
 * folder and the user's environment variable, and sets that variable to "1" when it picks the
 * processor unasked. Each case builds a throwaway device folder and resets the variable before and
 * after.
 */
#include <gtest/gtest.h>

#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/peinture.hpp"

namespace orvel {
namespace {

namespace fs = std::filesystem;
using app::choisirPeinture;
using app::variablePeintureProcesseur;

// A /dev of its own holding the given files, named relative to it.
fs::path peripheriques(const std::vector<std::string>& fichiers) {
  const fs::path dossier = fs::temp_directory_path() / ("orvel-peinture-" + std::to_string(getpid()) + "-" + std::to_string(rand()));
  fs::create_directories(dossier);
  for (const auto& f : fichiers) {
    fs::create_directories((dossier / f).parent_path());
    // Each file holds a single NUL byte; its parent folders are created first.
    std::ofstream(dossier / f).put('\0');
  }
  return dossier;
}

struct Cas {
  const char* nom;
  std::vector<std::string> fichiers;
  std::optional<std::string> variable;  // set by the user before the start
  bool processeur;                      // what the engine will do
  std::optional<std::string> apres;     // the variable once chosen
};

TEST(Peinture, processeurSeulementSansProcesseurGraphiqueEtSansChoixDeLUtilisateur) {
  // Per these cases, a render node or nvidia0 counts as a graphics processor, while card0 alone or
  // the proprietary control devices alone do not; a value the user set is never replaced.
  const std::vector<Cas> cas = {
      {"aucun périphérique graphique", {}, std::nullopt, true, "1"},
      {"un écran sans nœud de rendu", {"dri/card0"}, std::nullopt, true, "1"},
      {"un nœud de rendu", {"dri/card0", "dri/renderD128"}, std::nullopt, false, std::nullopt},
      {"le pilote propriétaire sans nœud de rendu", {"nvidia0", "nvidiactl"}, std::nullopt, false, std::nullopt},
      {"son seul périphérique de contrôle", {"nvidiactl", "nvidia-modeset"}, std::nullopt, true, "1"},
      {"l'utilisateur veut le GL", {}, "0", false, "0"},
      {"l'utilisateur veut le processeur malgré un nœud", {"dri/renderD128"}, "1", true, "1"},
      {"toute autre valeur vaut processeur pour le moteur", {"dri/renderD128"}, "oui", true, "oui"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    const fs::path dev = peripheriques(c.fichiers);
    // The variable is set or cleared for every case, so one case's value never leaks into the
    // next.
    if (c.variable) g_setenv(variablePeintureProcesseur, c.variable->c_str(), TRUE);
    else g_unsetenv(variablePeintureProcesseur);
    EXPECT_EQ(choisirPeinture(dev), c.processeur);
    const char* apres = g_getenv(variablePeintureProcesseur);
    EXPECT_EQ(apres ? std::optional<std::string>(apres) : std::nullopt, c.apres);
    g_unsetenv(variablePeintureProcesseur);
    fs::remove_all(dev);
  }
}

// A render node the user may not open leaves GL to the software emulation all the same.
TEST(Peinture, unNoeudDeRenduInaccessibleNeComptePas) {
  // Root ignores file modes, so mode 0 would not make the node unopenable.
  if (geteuid() == 0) GTEST_SKIP() << "root opens every node";
  const fs::path dev = peripheriques({"dri/renderD128"});
  chmod((dev / "dri/renderD128").c_str(), 0);
  g_unsetenv(variablePeintureProcesseur);
  EXPECT_TRUE(choisirPeinture(dev));
  g_unsetenv(variablePeintureProcesseur);
  fs::remove_all(dev);
}

}  // namespace
}  // namespace orvel
