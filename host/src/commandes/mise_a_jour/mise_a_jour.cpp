/*
 * Answers the two update commands, both from the update configuration set on the context or,
 * failing that, the compiled-in one. Checking turns the three outcomes into an issue text for the
 * page. Installing first needs the path of the running executable. It then either opens the
 * versions page when the system manages that executable, or installs in place and asks the window
 * to restart.
 */
#include "commandes/adresses.hpp"
#include "commandes/gestionnaires.hpp"
#include "mise_a_jour/executable.hpp"

namespace orvel::commandes {

namespace {

mise_a_jour::Configuration configuration(const Contexte& ctx) {
  return ctx.miseAJour ? *ctx.miseAJour : mise_a_jour::configurationCompilee();
}

}  // namespace

Reponse verifierMiseAJour(Contexte& ctx, const Appel&) {
  const auto v = mise_a_jour::verifier(configuration(ctx));
  switch (v.issue) {
    case mise_a_jour::Verification::Issue::AJour: return Reponse::resultat({{"issue", "a-jour"}});
    case mise_a_jour::Verification::Issue::Disponible:
      return Reponse::resultat({{"issue", "disponible"}, {"version", v.version}, {"notes", v.notes}});
    case mise_a_jour::Verification::Issue::Impossible: break;
  }
  return Reponse::resultat({{"issue", "impossible"}});
}

Reponse installerMiseAJour(Contexte& ctx, const Appel&) {
  const auto c = configuration(ctx);
  const auto executable = c.executable ? c.executable : mise_a_jour::executableCourant();
  // Replaced already and not restarted yet: the running program is no longer the installed one.
  if (!executable) return Reponse::rejet(Erreur::MiseAJourImpossible);
  if (mise_a_jour::gereParLeSysteme(*executable)) {
    // The page must pass the same address filter as ouvrir_adresse, and any failure text from the
    // opener is a rejection.
    if (!adresseAutorisee(c.pageVersions) || ctx.ouvreur.ouvrir(c.pageVersions))
      return Reponse::rejet(Erreur::MiseAJourImpossible);
    return Reponse::resultat({{"issue", "gestionnaire-de-paquets"}});
  }
  try {
    if (!mise_a_jour::installer(c, *executable)) return Reponse::rejet(Erreur::MiseAJourImpossible);
  } catch (const std::exception&) {
    return Reponse::rejet(Erreur::MiseAJourImpossible);
  }
  ctx.fenetre.redemarrer();  // the window restarts once this answer has reached the page
  return Reponse::resultat({{"issue", "installee"}});
}

}  // namespace orvel::commandes
