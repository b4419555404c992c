#include "app/langue.hpp"

#include <clocale>
#include <initializer_list>

#include <glib.h>

namespace orvel::app {

bool passerEnFrancais() {
  for (const char* nom : {"fr_FR.UTF-8", "fr_FR.utf8"}) {
    if (!std::setlocale(LC_ALL, nom)) continue;
    // Inherited by the web process; gettext reads LANGUAGE before the locale.
    g_setenv("LC_ALL", nom, TRUE);
    g_setenv("LANGUAGE", "fr", TRUE);
    // Numbers keep the dot: the C library writes some of the files.
    std::setlocale(LC_NUMERIC, "C");
    return true;
  }
  std::setlocale(LC_ALL, "");
  return false;
}

}  // namespace orvel::app
