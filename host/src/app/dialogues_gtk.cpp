/*
 * Runs native file dialogs on the GLib main context for worker threads that block until a choice
 * comes back. `demander` shares an `Echange` between the waiting thread and the main-loop callback
 * `montrer`, keeps it in `enAttente_`, schedules it, then waits on its promise. `montrer` builds
 * the dialog from the request, runs it modally and answers. `arreter` answers every pending
 * exchange with an empty choice, and makes later requests return one at once.
 */
#include "app/dialogues_gtk.hpp"

#include <future>
#include <string>

namespace orvel::app {

namespace {

// "*.orvel" in either case: GTK's patterns are case-sensitive, file names from other systems are not.
std::string motifSansCasse(const std::string& extension) {
  // "orvel" gives "*.[oO][rR][vV][eE][lL]"; characters without case, such as digits, stay as they
  // are, so "mp3" gives "*.[mM][pP]3".
  std::string motif = "*.";
  for (const char c : extension) {
    const char bas = g_ascii_tolower(c), haut = g_ascii_toupper(c);
    if (bas == haut) motif += c;
    else motif += std::string("[") + bas + haut + "]";
  }
  return motif;
}

// The name field holds one file name: a separator there would send the save to another folder
// than the one shown.
std::string nomDeFichier(std::string nom) {
  for (char& c : nom)
    if (c == '/') c = '-';
  return nom;
}

}  // namespace

struct DialoguesGtk::Echange {
  Echange(const DemandeDialogue& d, GtkWindow* p) : demande(d), parent(p) {}
  DemandeDialogue demande;
  GtkWindow* parent;
  std::promise<ChoixFichier> reponse;
  std::once_flag repondu;
  // Both `montrer` and `arreter` may answer the same exchange; `call_once` keeps the first answer,
  // since a second `set_value` would throw.
  void repondre(ChoixFichier choix) {
    std::call_once(repondu, [&] { reponse.set_value(std::move(choix)); });
  }
};

namespace {

gboolean montrer(gpointer data) {
  // `data` is a heap copy of the shared pointer, deleted by the destroy notify after this call, so
  // the exchange lives through the dialog even once its requester has stopped waiting.
  auto* e = static_cast<std::shared_ptr<DialoguesGtk::Echange>*>(data)->get();
  const bool enregistrer = e->demande.type == DemandeDialogue::Type::Enregistrer;
  GtkFileChooserNative* dialogue = gtk_file_chooser_native_new(
      nullptr, e->parent,
      enregistrer ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, nullptr, nullptr);
  GtkFileChooser* choix = GTK_FILE_CHOOSER(dialogue);
  if (e->demande.dossier) gtk_file_chooser_set_current_folder(choix, e->demande.dossier->c_str());
  if (enregistrer) {
    gtk_file_chooser_set_do_overwrite_confirmation(choix, TRUE);
    gtk_file_chooser_set_current_name(choix, nomDeFichier(e->demande.nomPropose).c_str());
  }
  if (e->demande.filtre) {
    GtkFileFilter* filtre = gtk_file_filter_new();
    gtk_file_filter_set_name(filtre, e->demande.filtre->nom.c_str());
    for (const auto& ext : e->demande.filtre->extensions)
      gtk_file_filter_add_pattern(filtre, motifSansCasse(ext).c_str());
    gtk_file_chooser_add_filter(choix, filtre);
  }
  ChoixFichier resultat;
  // Cancelling or closing leaves `resultat` default-constructed; an accepted choice with no local
  // file name gives `PasUnChemin`.
  if (gtk_native_dialog_run(GTK_NATIVE_DIALOG(dialogue)) == GTK_RESPONSE_ACCEPT) {
    if (char* chemin = gtk_file_chooser_get_filename(choix)) {
      resultat = {ChoixFichier::Nature::Chemin, chemin};
      g_free(chemin);
    } else {
      resultat = {ChoixFichier::Nature::PasUnChemin, {}};
    }
  }
  g_object_unref(dialogue);
  e->repondre(std::move(resultat));
  return G_SOURCE_REMOVE;
}

}  // namespace

ChoixFichier DialoguesGtk::demander(const DemandeDialogue& demande) {
  // `parent_` refers to the application's window pointer, so the window current at the time of the
  // request becomes the parent.
  auto e = std::make_shared<Echange>(demande, parent_);
  auto futur = e->reponse.get_future();
  std::list<std::shared_ptr<Echange>>::iterator place;
  {
    std::lock_guard lock(verrou_);
    if (arrete_) return {};
    place = enAttente_.insert(enAttente_.end(), e);
  }
  // From a thread that can acquire the default main context, GLib runs `montrer` right away,
  // inside this call.
  g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, montrer, new std::shared_ptr<Echange>(e),
                             [](gpointer d) { delete static_cast<std::shared_ptr<Echange>*>(d); });
  // Blocks until `montrer` or `arreter` answers.
  ChoixFichier choix = futur.get();
  std::lock_guard lock(verrou_);
  // A list iterator stays valid while other threads insert and erase their own entries.
  enAttente_.erase(place);
  return choix;
}

void DialoguesGtk::arreter() {
  std::lock_guard lock(verrou_);
  arrete_ = true;
  // A dialog already showing still runs to its end; its later answer is dropped by `call_once`.
  for (auto& e : enAttente_) e->repondre({});
}

}  // namespace orvel::app
