#pragma once

#include <gtk/gtk.h>

namespace orvel::app {

// Names the program after the application's identifier, so that the desktop matches the window
// with its menu entry (X11 class and Wayland application id). After GTK starts, before any window.
void nommerProgramme();

// The installed theme's icon when the desktop has it, the embedded one otherwise.
void poserIconeFenetre(GtkWindow* fenetre);

}  // namespace orvel::app
