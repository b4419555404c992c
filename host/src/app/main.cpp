/*
 * Starts the program: it strips `--automation` from the arguments, initialises libsodium, sets the
 * French locale and the painting mode before GTK starts, then starts GTK and names the program. A
 * later launch for the same vault folder asks the running instance forward and exits with 0. The
 * application lives in an inner block, so it is destroyed before a requested restart replaces the
 * process with the current executable, given the original arguments.
 */
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <sodium.h>

#include "app/application.hpp"
#include "app/icone_fenetre.hpp"
#include "app/instance_unique.hpp"
#include "app/langue.hpp"
#include "app/peinture.hpp"
#include "base/erreurs_systeme.hpp"
#include "commandes/memoire.hpp"
#include "depot/dossier.hpp"
#include "mise_a_jour/executable.hpp"

namespace {

int echecDemarrage(const std::string& cause) {
  std::cerr << "impossible de démarrer l'application ORVEL : " << cause << '\n';
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  orvel::garderGrandsTamponsEnTas();
  // The copy takes `argc + 1` entries to keep the terminating null, which `execv` needs; it keeps
  // `--automation` for the restarted process.
  const std::vector<char*> argumentsOriginaux(argv, argv + argc + 1);
  const auto executable = orvel::mise_a_jour::executableCourant();
  orvel::app::Options options;
  // --automation is ours; GApplication never sees it.
  std::vector<char*> arguments;
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--automation") == 0) options.automatisation = true;
    else arguments.push_back(argv[i]);
  }
  int nombre = static_cast<int>(arguments.size());
  // A null terminator after the arguments, which `nombre` does not count.
  arguments.push_back(nullptr);
  char** args = arguments.data();

  if (sodium_init() < 0) return echecDemarrage("la bibliothèque cryptographique ne s'initialise pas");
  // Keeps GTK from resetting the locale that `passerEnFrancais` then sets.
  gtk_disable_setlocale();
  orvel::app::passerEnFrancais();
  const bool peintureProcesseur = orvel::app::choisirPeinture();
  // The start-up bench runs its reference web view in the same mode.
  if (g_getenv("ORVEL_TRACE_DEMARRAGE")) g_printerr("peinture %s\n", peintureProcesseur ? "processeur" : "gl");
  if (!gtk_init_check(&nombre, &args))
    return echecDemarrage("aucun affichage graphique n'est disponible (DISPLAY ou WAYLAND_DISPLAY)");
  orvel::app::nommerProgramme();

  const auto dossier = orvel::depot::dossierCoffreDepuisEnvironnement();
  // Without a vault folder every such launch shares one key.
  orvel::app::InstanceUnique instance(dossier ? dossier->string() : std::string());
  if (!instance.premiere()) return 0;  // the running window has been brought forward

  int statut = 0;
  bool redemarrer = false;
  {
    // Ending this block runs the application's destructor, which would never run after a
    // successful `execv`.
    orvel::app::Application application(options);
    instance.ecouter([&application] { application.presenterFenetre(); });
    statut = application.executer(nombre, args);
    redemarrer = application.redemarrageDemande();
  }
  if (redemarrer) {
    // The file installed now, which an update may have replaced since the start.
    if (!executable) return echecDemarrage("redémarrage impossible : exécutable introuvable");
    // Returns only on failure, with `errno` set.
    execv(executable->c_str(), argumentsOriginaux.data());
    return echecDemarrage(std::string("redémarrage impossible : ") + orvel::descriptionSysteme(errno));
  }
  return statut;
}
