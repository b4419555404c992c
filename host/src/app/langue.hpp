#pragma once

namespace orvel::app {

// The application speaks French whatever the session's locale: GTK's dialogs follow the process
// locale, the page's engine follows the web process's, which inherits the environment. Called
// before GTK starts; without a French locale on the system, the session's own stays.
bool passerEnFrancais();

// The languages the web view asks pages in, for `webkit_web_context_set_preferred_languages`.
inline constexpr const char* languesPreferees[] = {"fr-FR", "fr", nullptr};

}  // namespace orvel::app
