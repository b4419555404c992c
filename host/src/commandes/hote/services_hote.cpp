#include <gio/gio.h>

#include <iostream>

#include "commandes/adresses.hpp"
#include "commandes/gestionnaires.hpp"
#include "version.hpp"

namespace orvel {

namespace {

// True when `adresse` is https on the same host as `base` and its path lies under base's path.
bool sousAdresse(const std::string& adresse, const char* base) {
  GUri* a = g_uri_parse(adresse.c_str(), G_URI_FLAGS_NONE, nullptr);
  GUri* b = g_uri_parse(base, G_URI_FLAGS_NONE, nullptr);
  bool ok = false;
  if (a && b) {
    const char* ha = g_uri_get_host(a);
    const std::string pa = g_uri_get_path(a) ? g_uri_get_path(a) : "";
    const std::string pb = g_uri_get_path(b) ? g_uri_get_path(b) : "";
    ok = g_strcmp0(g_uri_get_scheme(a), "https") == 0 && ha &&
         g_ascii_strcasecmp(ha, g_uri_get_host(b)) == 0 && g_uri_get_port(a) == -1 &&
         g_uri_get_userinfo(a) == nullptr &&
         (pb.empty() || pa == pb || pa.starts_with(pb + "/"));
  }
  if (a) g_uri_unref(a);
  if (b) g_uri_unref(b);
  return ok;
}

}  // namespace

bool adresseAutorisee(const std::string& adresse) {
  // No white space or control character ever reaches the opener, whatever the parser makes of it;
  // nor a backslash, which a browser reads as a slash where the parser sees none.
  for (const char c : adresse)
    if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f || c == '\\') return false;
  return sousAdresse(adresse, siteEditeur) || sousAdresse(adresse, pagesSources);
}

namespace commandes {

Reponse versionApplication(Contexte&, const Appel&) { return Reponse::resultat(version); }

Reponse ouvrirAdresse(Contexte& ctx, const Appel& appel) {
  const auto& adresse = appel.arguments.at("adresse").get_ref<const std::string&>();
  if (!adresseAutorisee(adresse)) return Reponse::rejet(Erreur::AdresseNonAutorisee);
  if (auto echec = ctx.ouvreur.ouvrir(adresse)) {
    std::cerr << "ouverture de " << adresse << " impossible : " << *echec << std::endl;
    return Reponse::rejet(Erreur::OuvertureImpossible);
  }
  return Reponse::resultat(nullptr);
}

Reponse fermerFenetre(Contexte& ctx, const Appel&) {
  if (!ctx.fenetre.disponible()) return Reponse::rejet(Erreur::FenetreAbsente);
  ctx.fenetre.fermer();
  return Reponse::resultat(nullptr);
}

Reponse redemarrerApplication(Contexte& ctx, const Appel&) {
  if (!ctx.fenetre.disponible()) return Reponse::rejet(Erreur::FenetreAbsente);
  ctx.fenetre.redemarrer();
  return Reponse::resultat(nullptr);
}

}  // namespace commandes
}  // namespace orvel
