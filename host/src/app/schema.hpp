#pragma once

#include <webkit2/webkit2.h>

#include "commandes/contexte.hpp"

namespace orvel::app {

inline constexpr const char* schemaInterface = "orvel";
inline constexpr const char* origineInterface = "orvel://app";
inline constexpr const char* politiqueContenu =
    "default-src 'self'; style-src 'self' 'unsafe-inline'; img-src 'self' data: blob:";

class Application;

// Serves the embedded interface on the application's own scheme (secure, CORS-enabled), and
// passes the calls posted to it to the command bridge.
void enregistrerSchema(WebKitWebContext* contexte, Application& application);

// Finishes a request of the scheme with these bytes and the interface's security headers;
// `tempsServeur`, when given, goes out as the Server-Timing header.
void repondre(WebKitURISchemeRequest* requete, GBytes* octets, const char* type, guint statut = 200,
              const char* tempsServeur = nullptr);

// Keeps the view on the application's origin; links to allowed addresses go to the browser.
gboolean deciderNavigation(Contexte& ctx, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);

}  // namespace orvel::app
