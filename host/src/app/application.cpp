/*
 * Builds the GTK application around one WebKit view and wires the services, the command context
 * and the command executor that the page's calls run on. The window is created on the first
 * activation and only brought forward on later ones. Events raised by commands on any thread are
 * moved to the main thread and handed to the page as a call to its event function. Closing goes
 * through the page: a close request asks the page first, and `fermer` is what finally destroys the
 * window. On destruction the dialogs are stopped and the executor is torn down before the rest of
 * the state.
 */
#include "app/application.hpp"

#include <iostream>

#include "app/dialogues_gtk.hpp"
#include "app/icone_fenetre.hpp"
#include "app/langue.hpp"
#include "app/pont.hpp"
#include "app/schema.hpp"
#include "commandes/adresses.hpp"
#include "depot/dossier.hpp"
#include "pair/registre.hpp"
#include "version.hpp"

namespace orvel::app {

namespace {

constexpr int largeurInitiale = 1280, hauteurInitiale = 800;
constexpr int largeurMinimale = 900, hauteurMinimale = 600;
constexpr unsigned filsDeCommandes = 8;
constexpr unsigned delaiAvantRedemarrageMs = 500;

// The native dialogs stay the application's own, whatever wraps them.
class Relais : public Dialogues {
 public:
  // Holds only a reference to the wrapped dialogs, so the GTK dialogs object must outlive this
  // relay.
  explicit Relais(Dialogues& d) : d_(d) {}
  ChoixFichier demander(const DemandeDialogue& demande) override { return d_.demander(demande); }

 private:
  Dialogues& d_;
};

// Runs `f` on the main thread.
template <typename F>
void surFilPrincipal(F f) {
  // The functor is moved to the heap so that it outlives the caller. Returning G_SOURCE_REMOVE
  // runs it once, and GLib frees it through the destroy callback. When the current thread owns the
  // default context, GLib runs it at once instead of queueing it.
  auto* tache = new F(std::move(f));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer d) -> gboolean {
        (*static_cast<F*>(d))();
        return G_SOURCE_REMOVE;
      },
      tache, [](gpointer d) { delete static_cast<F*>(d); });
}

}  // namespace

Application::Application(Options options)
    : options_(options), tracerPremiereCommande_(g_getenv("ORVEL_TRACE_DEMARRAGE") != nullptr) {
  dialoguesGtk_ = std::make_unique<DialoguesGtk>(fenetre_);
  services_ = services::servicesDepuisEnvironnement(std::make_unique<Relais>(*dialoguesGtk_));
  contexte_ = std::make_unique<Contexte>(Contexte{session_, dernierExport_, *services_.dialogues,
                                                  *services_.ouvreur, *services_.horloge, *this,
                                                  depot::dossierCoffreDepuisEnvironnement()});
  // Commands emit from executor threads, so name and data are captured by value and delivered
  // later on the main thread, where the view may be touched.
  contexte_->emettre = [this](const std::string& nom, const json& donnees) {
    surFilPrincipal([this, nom, donnees] { emettre(nom, donnees); });
  };
  // Created last because it runs commands against `contexte_`, which must already be complete.
  executeur_ = std::make_unique<Executeur>(*contexte_, filsDeCommandes);
}

Application::~Application() {
  dialoguesGtk_->arreter();  // the main loop has ended: no dialog can be shown any more
  executeur_.reset();        // every command has answered before the state goes
  // `gtk_` stays null unless `executer` ran, hence the check.
  if (gtk_) g_object_unref(gtk_);
}

int Application::executer(int argc, char** argv) {
  // No D-Bus name: single instance is per vault folder, handled before we get here.
  gtk_ = gtk_application_new(nullptr, G_APPLICATION_NON_UNIQUE);
  // "activate" can fire again, for example on a second launch of the same process, and
  // `surActivation` handles that case.
  g_signal_connect(gtk_, "activate", G_CALLBACK(surActivation), this);
  return g_application_run(G_APPLICATION(gtk_), argc, argv);
}

void Application::surActivation(GtkApplication*, gpointer data) {
  auto* self = static_cast<Application*>(data);
  if (self->fenetre_) {
    self->presenter();
    return;
  }
  self->creerFenetre();
}

void Application::creerFenetre() {
  contexteWeb_ = webkit_web_context_new_ephemeral();  // WebKit keeps nothing on disk
  webkit_web_context_set_preferred_languages(contexteWeb_, languesPreferees);
  enregistrerSchema(contexteWeb_, *this);

  if (options_.automatisation) {
    webkit_web_context_set_automation_allowed(contexteWeb_, TRUE);
    g_signal_connect(contexteWeb_, "automation-started",
                     G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer d) {
                       auto* self = static_cast<Application*>(d);
                       WebKitApplicationInfo* info = webkit_application_info_new();
                       webkit_application_info_set_name(info, "orvel");
                       webkit_application_info_set_version(info, 0, 4, 1);
                       webkit_automation_session_set_application_info(session, info);
                       webkit_application_info_unref(info);
                       // Automation gets the one existing view rather than a new one.
                       g_signal_connect(session, "create-web-view",
                                        G_CALLBACK(+[](WebKitAutomationSession*, gpointer d2) {
                                          return static_cast<Application*>(d2)->vue_;
                                        }),
                                        self);
                     }),
                     this);
  }

  WebKitUserContentManager* contenu = webkit_user_content_manager_new();
  vue_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", contexteWeb_,
                                      "user-content-manager", contenu,
                                      "is-controlled-by-automation", options_.automatisation,
                                      nullptr));
  // The view holds its own reference to the content manager, so `contenu` stays valid for
  // `installerPont` after this unref.
  g_object_unref(contenu);
  installerPont(*this, contenu);

  WebKitSettings* reglages = webkit_web_view_get_settings(vue_);
#ifdef ORVEL_OUTILS_DEVELOPPEMENT
  webkit_settings_set_enable_developer_extras(reglages, TRUE);
#else
  webkit_settings_set_enable_developer_extras(reglages, FALSE);
  // No context menu in release builds: it would offer reload and inspection.
  g_signal_connect(vue_, "context-menu", G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                                         WebKitHitTestResult*, gpointer) { return TRUE; }),
                   nullptr);
#endif
  webkit_settings_set_enable_javascript_markup(reglages, TRUE);
  webkit_settings_set_javascript_can_access_clipboard(reglages, TRUE);

  // Every navigation and new-window request is judged by `deciderNavigation` with the command
  // context, and its return value tells WebKit whether the decision was handled.
  g_signal_connect(vue_, "decide-policy", G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision,
                                                          WebKitPolicyDecisionType type, gpointer d) {
    return deciderNavigation(*static_cast<Application*>(d)->contexte_, decision, type);
  }), this);
  // A page that reloads or goes away keeps no peer connection alive. The icon waits for the first
  // load to end, failed or not: its theme lookup and pictures would hold back the page's start.
  g_signal_connect(vue_, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer d) {
    if (e == WEBKIT_LOAD_STARTED) pair::registre().fermerTout();
    if (e == WEBKIT_LOAD_FINISHED) static_cast<Application*>(d)->poserIcone();
  }), this);
  g_signal_connect(vue_, "web-process-terminated", G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason,
                                                                   gpointer d) {
    static_cast<Application*>(d)->poserIcone();
  }), this);
  // A close asked by the page itself is already granted, so the delete-event handler below lets it
  // through without asking the page again.
  g_signal_connect(vue_, "close", G_CALLBACK(+[](WebKitWebView*, gpointer d) {
    auto* self = static_cast<Application*>(d);
    self->fermetureAccordee_ = true;
    if (self->fenetre_) gtk_widget_destroy(GTK_WIDGET(self->fenetre_));
  }), this);

  fenetre_ = GTK_WINDOW(gtk_application_window_new(gtk_));
  gtk_window_set_title(fenetre_, nomProduit);
  gtk_window_set_default_size(fenetre_, largeurInitiale, hauteurInitiale);
  GdkGeometry geometrie{};
  geometrie.min_width = largeurMinimale;
  geometrie.min_height = hauteurMinimale;
  gtk_window_set_geometry_hints(fenetre_, nullptr, &geometrie, GDK_HINT_MIN_SIZE);
  gtk_container_add(GTK_CONTAINER(fenetre_), GTK_WIDGET(vue_));
  // Returning TRUE keeps the window open. The first attempt asks the page instead, and only after
  // `fermetureAccordee_` is set does GTK go on to destroy the window.
  g_signal_connect(fenetre_, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer d) -> gboolean {
    auto* self = static_cast<Application*>(d);
    if (self->fermetureAccordee_) return FALSE;
    self->demanderFermeture();
    return TRUE;
  }), this);
  // Clearing both pointers makes the later idle icon callback, `emettre` and `demanderFermeture`
  // do nothing once the window is gone.
  g_signal_connect(fenetre_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
    auto* self = static_cast<Application*>(d);
    pair::registre().fermerTout();
    self->fenetre_ = nullptr;
    self->vue_ = nullptr;
  }), this);

  // The start-up hook: title the window "main".
  const std::string titre = std::string(nomProduit) + " " + version;
  // Replaces the plain title set above with the product name followed by its version.
  gtk_window_set_title(fenetre_, titre.c_str());

  webkit_web_view_load_uri(vue_, (std::string(origineInterface) + "/index.html").c_str());
  gtk_widget_show_all(GTK_WIDGET(fenetre_));
}

void Application::poserIcone() {
  // Both the first finished load and a crashed web process call this, and the flag keeps it to a
  // single run.
  if (iconePosee_ || !fenetre_) return;
  iconePosee_ = true;
  // After whatever the page asks of the main loop first.
  g_idle_add_full(G_PRIORITY_LOW, [](gpointer d) -> gboolean {
    auto* self = static_cast<Application*>(d);
    if (self->fenetre_) poserIconeFenetre(self->fenetre_);
    return G_SOURCE_REMOVE;
  }, this, nullptr);
}

void Application::presenter() {
  if (fenetre_) gtk_window_present(fenetre_);
}

// The page saves its pending work and then asks for the window to close; a page that does not
// listen (not loaded, broken) lets the window close at once.
void Application::demanderFermeture() {
  if (!vue_) return;
  webkit_web_view_evaluate_javascript(
      vue_, "window.__orvelEvenement ? window.__orvelEvenement('fermeture-demandee', null) : 0", -1,
      nullptr, nullptr, nullptr,
      +[](GObject* source, GAsyncResult* resultat, gpointer d) {
        auto* self = static_cast<Application*>(d);
        JSCValue* valeur = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), resultat, nullptr);
        // The script returns whatever the page's handler returns. A positive number means the page
        // takes over and will ask for the close itself. Anything else (0 when no handler exists,
        // null on a script error) closes the window now.
        const bool ecoute = valeur && jsc_value_is_number(valeur) && jsc_value_to_int32(valeur) > 0;
        if (valeur) g_object_unref(valeur);
        if (!ecoute) self->fermer();
      },
      this);
}

void Application::emettre(const std::string& nom, const json& donnees) {
  if (!vue_) return;
  // The name is encoded as a JSON string literal and the data is dumped with invalid UTF-8
  // replaced, so the script always parses. Without a handler the `&&` short-circuits and nothing
  // happens.
  const std::string script = "window.__orvelEvenement && window.__orvelEvenement(" +
                             json(nom).dump() + "," +
                             donnees.dump(-1, ' ', false, json::error_handler_t::replace) + ")";
  webkit_web_view_evaluate_javascript(vue_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void Application::fermer() {
  // Callable from command threads. The close is granted before the window is destroyed, so no
  // delete-event asks the page again.
  surFilPrincipal([this] {
    fermetureAccordee_ = true;
    if (fenetre_) gtk_widget_destroy(GTK_WIDGET(fenetre_));
  });
}

void Application::redemarrer() {
  // The flag is set at once and the close follows after `delaiAvantRedemarrageMs`; the timer runs
  // once.
  redemarrer_ = true;
  // A moment for the answer of the command that asked to reach the page first.
  g_timeout_add(delaiAvantRedemarrageMs, [](gpointer d) -> gboolean {
    static_cast<Application*>(d)->fermer();
    return G_SOURCE_REMOVE;
  }, this);
}

}  // namespace orvel::app
