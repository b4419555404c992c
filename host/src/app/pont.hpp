#pragma once

#include <webkit2/webkit2.h>

#include "app/application.hpp"

namespace orvel::app {

// Registers the script-message bridge behind window.orvelHote and injects its script.
void installerPont(Application& application, WebKitUserContentManager* contenu);

// Answers a request of the application's scheme when it is a call to the bridge (a JSON call or a
// byte-body command posted by the page); false when it is not one, for the files to serve it.
bool servirAppel(Application& application, WebKitURISchemeRequest* requete);

}  // namespace orvel::app
