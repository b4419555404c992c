#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "commandes/executeur.hpp"
#include "services/environnement.hpp"

namespace orvel::app {

struct Options {
  bool automatisation = false;  // driven by WebKit's WebDriver
};

// The desktop application: one window "main" whose web view shows the embedded interface and
// carries the command bridge. The only code that knows GTK and WebKit.
class Application : public Fenetre {
 public:
  explicit Application(Options options);
  ~Application() override;
  // Runs until the window has closed; the process exit status.
  int executer(int argc, char** argv);
  bool redemarrageDemande() const { return redemarrer_; }
  void presenterFenetre() { presenter(); }

  // Fenetre
  bool disponible() const override { return true; }
  void fermer() override;
  void redemarrer() override;

 private:
  static void surActivation(GtkApplication*, gpointer);
  void creerFenetre();
  void presenter();
  void poserIcone();
  void demanderFermeture();
  void emettre(const std::string& nom, const json& donnees);

  Options options_;
  GtkApplication* gtk_ = nullptr;
  GtkWindow* fenetre_ = nullptr;
  WebKitWebView* vue_ = nullptr;
  WebKitWebContext* contexteWeb_ = nullptr;
  bool fermetureAccordee_ = false;
  bool iconePosee_ = false;
  // ORVEL_TRACE_DEMARRAGE: say on stderr when the page's first command arrives (start-up bench).
  bool tracerPremiereCommande_ = false;
  bool redemarrer_ = false;

  Session session_;
  DernierExport dernierExport_;
  std::unique_ptr<class DialoguesGtk> dialoguesGtk_;
  services::ServicesDeBase services_;
  std::unique_ptr<Contexte> contexte_;
  std::unique_ptr<Executeur> executeur_;

  friend struct Pont;
};

}  // namespace orvel::app
