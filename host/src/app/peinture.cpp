#include "app/peinture.hpp"

#include <unistd.h>

#include <cstring>
#include <string>

#include <glib.h>

namespace orvel::app {

namespace {

// A device of `dossier` whose name passes `convient` and that this user can open.
template <typename Predicat>
bool contientPeripherique(const std::filesystem::path& dossier, Predicat convient) {
  std::error_code erreur;
  for (std::filesystem::directory_iterator it(dossier, erreur), fin; !erreur && it != fin; it.increment(erreur))
    if (convient(it->path().filename().string()) && access(it->path().c_str(), R_OK | W_OK) == 0) return true;
  return false;
}

// A render node, which the engine's GL uses; or the proprietary driver's device (nvidia0…), which
// gives hardware GL without one.
bool aUnProcesseurGraphique(const std::filesystem::path& peripheriques) {
  return contientPeripherique(peripheriques / "dri", [](const std::string& nom) { return nom.rfind("renderD", 0) == 0; }) ||
         contientPeripherique(peripheriques, [](const std::string& nom) {
           return nom.size() > 6 && nom.rfind("nvidia", 0) == 0 && g_ascii_isdigit(nom[6]);
         });
}

}  // namespace

bool choisirPeinture(const std::filesystem::path& peripheriques) {
  // The user's own setting stands; the engine reads any value but "0" as processor painting.
  if (const char* choix = g_getenv(variablePeintureProcesseur)) return std::strcmp(choix, "0") != 0;
  if (aUnProcesseurGraphique(peripheriques)) return false;
  g_setenv(variablePeintureProcesseur, "1", FALSE);
  return true;
}

}  // namespace orvel::app
