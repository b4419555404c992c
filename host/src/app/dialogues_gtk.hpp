#pragma once

#include <gtk/gtk.h>

#include "commandes/services.hpp"

namespace orvel::app {

// Native file dialogs, run on the main thread while the asking worker thread waits.
class DialoguesGtk : public Dialogues {
 public:
  explicit DialoguesGtk(GtkWindow*& parent) : parent_(parent) {}
  ChoixFichier demander(const DemandeDialogue& demande) override;

 private:
  GtkWindow*& parent_;
};

}  // namespace orvel::app
