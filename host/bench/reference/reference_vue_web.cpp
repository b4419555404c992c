// A window with a web view that loads a static page whose script sends one message to the host,
// as orvel's page sends its first command. Prints "premiere-commande" when the message arrives.
#include <cstdio>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

static const char* page =
    "<!doctype html><html><head><meta charset=utf-8><title>Référence</title></head>"
    "<body><p>Référence</p><script>window.webkit.messageHandlers.ref.postMessage('etat')</script>"
    "</body></html>";

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  WebKitWebContext* contexte = webkit_web_context_new_ephemeral();
  WebKitUserContentManager* contenu = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler(contenu, "ref");
  g_signal_connect(contenu, "script-message-received::ref",
                   G_CALLBACK(+[](WebKitUserContentManager*, JSCValue*, gpointer) {
                     std::fprintf(stderr, "premiere-commande\n");
                     std::fflush(stderr);
                   }),
                   nullptr);
  GtkWidget* fenetre = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(fenetre), 1280, 800);
  GtkWidget* vue = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", contexte,
                                           "user-content-manager", contenu, nullptr));
  gtk_container_add(GTK_CONTAINER(fenetre), vue);
  g_signal_connect(fenetre, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(vue), page, "about:blank");
  gtk_widget_show_all(fenetre);
  gtk_main();
  return 0;
}
