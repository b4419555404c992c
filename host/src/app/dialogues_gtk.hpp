#pragma once

#include <list>
#include <memory>
#include <mutex>

#include <gtk/gtk.h>

#include "services/services.hpp"

namespace orvel::app {

// Native file dialogs, run on the main thread while the asking worker thread waits.
class DialoguesGtk : public Dialogues {
 public:
  struct Echange;

  explicit DialoguesGtk(GtkWindow*& parent) : parent_(parent) {}
  ChoixFichier demander(const DemandeDialogue& demande) override;
  // Once the main loop has ended no dialog can run: the waiting ones and later ones are cancelled,
  // so that no worker waits for ever.
  void arreter();

 private:
  GtkWindow*& parent_;
  std::mutex verrou_;
  bool arrete_ = false;
  std::list<std::shared_ptr<Echange>> enAttente_;
};

}  // namespace orvel::app
