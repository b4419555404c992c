#include "services/bureau.hpp"

#include <gio/gio.h>

namespace orvel::services {

namespace fs = std::filesystem;

std::optional<std::string> OuvreurSysteme::ouvrir(const std::string& cible) {
  // A path is turned into a file URI; an address is used as it is.
  std::string uri = cible;
  if (fs::path(cible).is_absolute()) {
    GFile* f = g_file_new_for_path(cible.c_str());
    char* u = g_file_get_uri(f);
    uri = u;
    g_free(u);
    g_object_unref(f);
  }
  GError* erreur = nullptr;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &erreur)) {
    std::string description = erreur ? erreur->message : "échec inconnu";
    if (erreur) g_error_free(erreur);
    return description;
  }
  return std::nullopt;
}

std::optional<fs::path> dossierDocuments() {
  if (const char* d = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS)) return fs::path(d);
  return std::nullopt;
}

}  // namespace orvel::services
