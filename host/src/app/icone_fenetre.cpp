/*
 * Gives the program its desktop identity and its window icon. `poserIconeFenetre` uses the theme's
 * icon named after the application identifier when there is one; otherwise it decodes the PNGs
 * embedded as GResources into pixbufs and gives GTK the list.
 */
#include "app/icone_fenetre.hpp"

#include <initializer_list>

#include "version.hpp"

namespace orvel::app {

namespace {

// Read as PNG by name rather than sniffed, which would need the desktop's MIME database.
GdkPixbuf* iconeEmbarquee(const char* chemin) {
  GBytes* octets = g_resources_lookup_data(chemin, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (!octets) return nullptr;
  GdkPixbufLoader* lecteur = gdk_pixbuf_loader_new_with_type("png", nullptr);
  GdkPixbuf* icone = nullptr;
  // Any failing step leaves `icone` null. The loader owns its pixbuf, so a reference is taken
  // before the loader is released.
  if (lecteur && gdk_pixbuf_loader_write_bytes(lecteur, octets, nullptr) && gdk_pixbuf_loader_close(lecteur, nullptr)) {
    icone = gdk_pixbuf_loader_get_pixbuf(lecteur);
    if (icone) g_object_ref(icone);
  }
  if (lecteur) g_object_unref(lecteur);
  g_bytes_unref(octets);
  return icone;
}

}  // namespace

void nommerProgramme() {
  g_set_prgname(identifiantApplication);
  g_set_application_name(nomProduit);
  gdk_set_program_class(identifiantApplication);
}

void poserIconeFenetre(GtkWindow* fenetre) {
  if (gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), identifiantApplication)) {
    gtk_window_set_icon_name(fenetre, identifiantApplication);
    return;
  }
  GList* icones = nullptr;
  for (const char* chemin : {"/fr/orvel/app/icones/64.png", "/fr/orvel/app/icones/256.png"})
    if (GdkPixbuf* icone = iconeEmbarquee(chemin)) icones = g_list_append(icones, icone);
  gtk_window_set_icon_list(fenetre, icones);
  // The window takes its own references, so the list and ours go here.
  g_list_free_full(icones, g_object_unref);
}

}  // namespace orvel::app
