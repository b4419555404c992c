// The addresses the default browser may be sent to: an accepted one holds no white space or
// control character, is https on one of the two allowed places, and has no path segment that a
// browser would resolve to leave the allowed folder.
#include <glib.h>

#include <cstring>
#include <string>
#include <vector>

#include "commandes/adresses.hpp"
#include "verifier.hpp"

using namespace orvel;
using fuzz::verifier;

namespace {

bool commencePar(const std::string& adresse, std::string_view debut) {
  if (adresse.size() < debut.size() || g_ascii_strncasecmp(adresse.c_str(), debut.data(), debut.size()) != 0)
    return false;
  std::size_t suite = debut.size();
  if (suite < adresse.size() && adresse[suite] == ':') ++suite;  // an empty port is the default one
  return suite == adresse.size() || std::strchr("/?#", adresse[suite]);
}

// The path as a browser resolves it: percent-decoded, backslashes as slashes, dot segments removed.
std::string cheminResolu(std::string chemin) {
  gchar* decode = g_uri_unescape_string(chemin.c_str(), nullptr);
  if (decode) chemin = decode;
  g_free(decode);
  std::replace(chemin.begin(), chemin.end(), '\\', '/');
  std::vector<std::string> segments;
  std::size_t debut = 1;
  for (;;) {
    const std::size_t fin = chemin.find('/', debut);
    const std::string segment = chemin.substr(debut, fin == std::string::npos ? fin : fin - debut);
    const bool dernier = fin == std::string::npos;
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
      if (dernier) segments.emplace_back();
    } else if (segment == ".") {
      if (dernier) segments.emplace_back();
    } else {
      segments.push_back(segment);
    }
    if (dernier) break;
    debut = fin + 1;
  }
  std::string resolu;
  for (const auto& s : segments) resolu += "/" + s;
  return resolu;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* donnees, std::size_t taille) {
  const std::string adresse(fuzz::texte(donnees, taille));
  if (!adresseAutorisee(adresse)) return 0;
  for (const char c : adresse) verifier(static_cast<unsigned char>(c) > ' ' && c != 0x7f);
  if (commencePar(adresse, siteEditeur)) return 0;
  // Otherwise on the source pages' host, in their folder once the browser has resolved the path.
  const std::string_view sources = pagesSources;
  const std::size_t finHote = sources.find('/', std::strlen("https://"));
  verifier(g_ascii_strncasecmp(adresse.c_str(), sources.data(), finHote) == 0);
  const std::string dossier(sources.substr(finHote));
  std::string apres = adresse.substr(finHote);
  if (apres.starts_with(':')) apres.erase(0, 1);  // an empty port is the default one
  verifier(apres.empty() || std::strchr("/?#", apres[0]));
  const std::string chemin = cheminResolu(apres.substr(0, apres.find_first_of("?#")));
  verifier(chemin == dossier || chemin.starts_with(dossier + "/"));
  return 0;
}
