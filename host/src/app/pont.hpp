#pragma once

#include <optional>

#include <webkit2/webkit2.h>

#include "app/application.hpp"

namespace orvel::app {

// Registers the script-message bridge behind window.orvelHote and injects its script.
void installerPont(Application& application, WebKitUserContentManager* contenu);

// Runs a call on the worker pool and hands the answer's envelope back on the main thread.
void soumettreAppel(Application& application, std::string nom, json arguments,
                    std::optional<Corps> corps, std::function<void(std::string)> surReponse);

}  // namespace orvel::app
