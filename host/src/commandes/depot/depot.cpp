// Backups and the transfer file: vault commands, under the session's lock.
#include "commandes/gestionnaires.hpp"
#include "depot/sauvegardes.hpp"
#include "depot/transfert.hpp"

namespace orvel::commandes {

namespace {

// Turns a boolean result into a response: its value on success, otherwise its error as a
// rejection.
Reponse depuis(const Resultat<bool>& r) {
  return r ? Reponse::resultat(r.valeur()) : Reponse::rejet(r.erreur());
}

}  // namespace

Reponse listerSauvegardes(Contexte& ctx, const Appel&) {
  if (!ctx.dossierCoffre) return Reponse::rejet(Erreur::DisqueInaccessible);
  {
    // Only to see whether a vault is open; the folder is listed without the lock.
    std::lock_guard lock(ctx.session.verrou);
    if (!ctx.session.coffre) return Reponse::rejet(Erreur::CoffreVerrouille);
  }
  auto liste = depot::listerSauvegardes(*ctx.dossierCoffre);
  if (!liste) return Reponse::rejet(liste.erreur());
  // An ordered array keeps each save's members in the order versJson inserts them.
  auto reponse = nlohmann::ordered_json::array();
  for (const auto& s : liste.valeur()) reponse.push_back(depot::versJson(s));
  return Reponse::resultatOrdonne(std::move(reponse));
}

Reponse restaurerSauvegarde(Contexte& ctx, const Appel& appel) {
  if (!ctx.dossierCoffre) return Reponse::rejet(Erreur::DisqueInaccessible);
  std::lock_guard lock(ctx.session.verrou);
  if (!ctx.session.coffre) return Reponse::rejet(Erreur::CoffreVerrouille);
  const auto& nom = appel.arguments.at("nom").get_ref<const std::string&>();
  // The session is closed only once the restore succeeds; on failure the vault stays open with its
  // key.
  if (auto r = depot::restaurerSauvegarde(*ctx.dossierCoffre, nom, ctx.horloge.maintenant()); !r)
    return Reponse::rejet(r.erreur());
  ctx.session.coffre.reset();  // the content key is wiped as it goes
  return Reponse::resultat(nullptr);
}

Reponse exporterCoffre(Contexte& ctx, const Appel&) {
  if (!ctx.dossierCoffre) return Reponse::rejet(Erreur::DisqueInaccessible);
  std::lock_guard lock(ctx.session.verrou);
  // The lock is held across the dialog, so no other vault command touches the file while the user
  // chooses; unlike the listing and the restore, this needs no open vault.
  return depuis(depot::exporterCoffre(*ctx.dossierCoffre, ctx.dialogues));
}

Reponse installerCoffre(Contexte& ctx, const Appel&) {
  if (!ctx.dossierCoffre) return Reponse::rejet(Erreur::DisqueInaccessible);
  std::lock_guard lock(ctx.session.verrou);
  // The shown code leaves any open session in place after an install, and does the same after an
  // export.
  return depuis(depot::installerCoffre(*ctx.dossierCoffre, ctx.dialogues));
}

}  // namespace orvel::commandes
