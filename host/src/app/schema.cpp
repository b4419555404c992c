/*
 * Serves the interface's files, which are embedded as resources, on the application's own scheme
 * and keeps the view on that origin. Every request of the scheme is first offered to the command
 * bridge, and only what it declines is looked up as a file. Any path that names no embedded file
 * gets the page's index.html instead. Every response, file or bridge answer, goes through
 * `repondre`, which attaches the content policy and no-store caching. `deciderNavigation` lets
 * only navigations to the scheme's origin load and never loads any other address in the view.
 */
#include "app/schema.hpp"

#include <string>

#include <gio/gio.h>
#include <libsoup/soup.h>

#include "app/pont.hpp"
#include "commandes/adresses.hpp"

namespace orvel::app {

namespace {

// The request path is appended to this prefix as it stands, so "/app.js" is looked up as
// "/fr/orvel/app/interface/app.js".
constexpr const char* prefixeRessources = "/fr/orvel/app/interface";

// The first suffix that matches wins, and no entry is a suffix of another, so "x.mjs" and
// "x.woff2" get their own types. An unknown extension is served as bytes, which the nosniff header
// keeps the view from reinterpreting.
const char* typeDeContenu(const std::string& chemin) {
  static const std::pair<const char*, const char*> types[] = {
      {".html", "text/html; charset=utf-8"}, {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"}, {".css", "text/css; charset=utf-8"},
      {".json", "application/json"}, {".svg", "image/svg+xml"}, {".png", "image/png"},
      {".ico", "image/x-icon"}, {".woff2", "font/woff2"}, {".woff", "font/woff"},
      {".txt", "text/plain; charset=utf-8"}, {".map", "application/json"},
      {".wasm", "application/wasm"}, {".orvel", "application/octet-stream"},
  };
  for (const auto& [ext, type] : types)
    if (chemin.ends_with(ext)) return type;
  return "application/octet-stream";
}

}  // namespace

// Only the references taken here are dropped at the end. The caller keeps its own reference to
// `octets` and must release it, as `servirFichier` does.
void repondre(WebKitURISchemeRequest* requete, GBytes* octets, const char* type, guint statut,
              const char* tempsServeur) {
  GInputStream* flux = g_memory_input_stream_new_from_bytes(octets);
  WebKitURISchemeResponse* reponse = webkit_uri_scheme_response_new(flux, g_bytes_get_size(octets));
  webkit_uri_scheme_response_set_status(reponse, statut, nullptr);
  webkit_uri_scheme_response_set_content_type(reponse, type);
  // With explicit headers WebKit wants the Content-Type among them too.
  SoupMessageHeaders* entetes = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(entetes, "Content-Type", type);
  soup_message_headers_append(entetes, "Content-Security-Policy", politiqueContenu);
  soup_message_headers_append(entetes, "X-Content-Type-Options", "nosniff");
  soup_message_headers_append(entetes, "Cache-Control", "no-store");
  if (tempsServeur) soup_message_headers_append(entetes, "Server-Timing", tempsServeur);
  webkit_uri_scheme_response_set_http_headers(reponse, entetes);
  webkit_uri_scheme_request_finish_with_response(requete, reponse);
  g_object_unref(reponse);
  g_object_unref(flux);
}

namespace {

GBytes* ressource(const std::string& chemin) {
  // A path with ".." is treated as absent, so it falls back to index.html rather than reaching
  // outside the prefix.
  if (chemin.find("..") != std::string::npos) return nullptr;
  const std::string nom = std::string(prefixeRessources) + chemin;
  return g_resources_lookup_data(nom.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
}

void servirFichier(WebKitURISchemeRequest* requete) {
  std::string chemin = webkit_uri_scheme_request_get_path(requete);
  // A folder path takes its index, so "/" gives "/index.html" and "/aide/" gives
  // "/aide/index.html".
  if (chemin.empty() || chemin.back() == '/') chemin += "index.html";
  GBytes* octets = ressource(chemin);
  // `chemin` is replaced too, so a page route such as "/reglages" is answered with index.html and
  // the text/html type.
  if (!octets) {  // not an interface file: the page itself
    chemin = "/index.html";
    octets = ressource(chemin);
  }
  // This is reached only when index.html itself is absent from the resources.
  if (!octets) {
    GError* e = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "interface absente");
    webkit_uri_scheme_request_finish_error(requete, e);
    g_error_free(e);
    return;
  }
  repondre(requete, octets, typeDeContenu(chemin));
  g_bytes_unref(octets);
}

}  // namespace

void enregistrerSchema(WebKitWebContext* contexte, Application& application) {
  WebKitSecurityManager* securite = webkit_web_context_get_security_manager(contexte);
  webkit_security_manager_register_uri_scheme_as_secure(securite, schemaInterface);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(securite, schemaInterface);
  webkit_web_context_register_uri_scheme(
      contexte, schemaInterface,
      [](WebKitURISchemeRequest* requete, gpointer d) {
        // `d` is the address of the application passed below, so the application must outlive the
        // web context.
        if (!servirAppel(*static_cast<Application*>(d), requete)) servirFichier(requete);
      },
      &application, nullptr);
}

gboolean deciderNavigation(Contexte& ctx, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type) {
  // Returning FALSE leaves response decisions to WebKit's default handling.
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string adresse = uri ? uri : "";
  const bool interne = adresse.starts_with(std::string(origineInterface) + "/") || adresse == origineInterface;
  // Only a plain navigation is allowed, so a new-window request, even to an internal address,
  // falls through and is ignored.
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && interne) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  // Anything else never loads here; a link the user followed to an allowed address opens outside.
  if (webkit_navigation_action_is_user_gesture(action) && adresseAutorisee(adresse))
    ctx.ouvreur.ouvrir(adresse);
  // The decision is ignored even after the address has been opened outside, so the view itself
  // never leaves the origin.
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

}  // namespace orvel::app
