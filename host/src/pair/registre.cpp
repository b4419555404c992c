/*
 * Keeps each open connection under a numbered id and turns the connection's callbacks into named
 * JSON events for the page. `PairActif` is the connection's observer: it forwards state changes,
 * and it queues incoming messages in its `FileEntrante`, emitting "pair-messages" only when the
 * queue asks for a signal. `Registre` takes its mutex only around the map. Opening and closing a
 * connection run outside the lock, on `Pair` values whose shared pointers keep both objects alive.
 */
#include "pair/registre.hpp"

#include <vector>

namespace orvel::pair {

using nlohmann::json;

namespace {

json versJson(const std::optional<Description>& d) {
  if (!d) return nullptr;
  return {{"type", d->type}, {"sdp", d->sdp}};
}

}  // namespace

void PairActif::rassemblement(std::string_view etat, const std::optional<Description>& locale) {
  emettre_("pair-rassemblement", {{"id", id_}, {"etat", etat}, {"description", versJson(locale)}});
}

void PairActif::connexion(std::string_view etat) {
  emettre_("pair-connexion", {{"id", id_}, {"etat", etat}});
}

void PairActif::canal(std::string_view etat, const std::string& etiquette, bool ordonne) {
  emettre_("pair-canal", {{"id", id_}, {"etat", etat}, {"etiquette", etiquette}, {"ordonne", ordonne}});
}

// The returned false reports an overflow to the caller. From then on every later message is
// refused too.
bool PairActif::message(std::string contenu, bool binaire) {
  switch (entrants_.ajouter({std::move(contenu), binaire})) {
    case FileEntrante::Ajout::ASignaler: emettre_("pair-messages", {{"id", id_}}); return true;
    case FileEntrante::Ajout::DejaSignale: return true;
    case FileEntrante::Ajout::Debordement: return false;
  }
  return false;
}

void PairActif::tamponBas(Tampon tampon) {
  // `versJson(tampon)` takes the `Tampon` overload defined below, not the optional-description
  // one.
  emettre_("pair-tampon-bas", {{"id", id_}, {"tampon", versJson(tampon)}});
}

json versJson(Tampon tampon) { return {{"octets", tampon.octets}, {"marque", tampon.marque}}; }

Resultat<std::string> Registre::creer(const Configuration& configuration, Emetteur emettre) {
  std::string id;
  {
    std::lock_guard l(verrou_);
    // The count includes only connections already registered. The id is taken from `suivant_`
    // before opening, so an opening that fails still uses its number, and ids like "pair-1" and
    // "pair-2" are never reused.
    if (pairs_.size() >= connexionsMaximales) return EchecPair{Erreur::ConnexionsTropNombreuses, "trop de connexions ouvertes"};
    id = "pair-" + std::to_string(suivant_++);
  }
  auto actif = std::make_shared<PairActif>(id, std::move(emettre));
  auto connexion = Connexion::ouvrir(configuration, actif);
  if (!connexion) return connexion.erreur();
  // The lock is taken again only once the connection is open, so a slow opening does not block
  // `trouver` or `fermer` on other ids.
  std::lock_guard l(verrou_);
  pairs_.emplace(id, Pair{std::move(actif), std::shared_ptr<Connexion>(std::move(connexion).valeur())});
  return id;
}

// Returns a copy of the `Pair`, whose shared pointers keep the observer and the connection alive
// for the caller even if `fermer` removes the id meanwhile.
std::optional<Pair> Registre::trouver(const std::string& id) const {
  std::lock_guard l(verrou_);
  auto it = pairs_.find(id);
  if (it == pairs_.end()) return std::nullopt;
  return it->second;
}

bool Registre::fermer(const std::string& id) {
  Pair pair;
  {
    std::lock_guard l(verrou_);
    auto it = pairs_.find(id);
    if (it == pairs_.end()) return false;
    pair = std::move(it->second);
    pairs_.erase(it);
  }
  // The entry is already out of the map, so closing happens without the lock and a second `fermer`
  // on the same id returns false.
  pair.connexion->fermer();
  return true;
}

void Registre::fermerTout() {
  std::map<std::string, Pair> pairs;
  {
    std::lock_guard l(verrou_);
    // Swapping empties the registry in one step; connections created after this point are not
    // touched by this call.
    pairs.swap(pairs_);
  }
  // Every channel starts closing at once, so the waits for the peers overlap.
  for (auto& [id, pair] : pairs) pair.connexion->fermerCanal();
  for (auto& [id, pair] : pairs) pair.connexion->fermer();
}

Registre& registre() {
  // Never destroyed: connections are closed explicitly, before the process tears down GStreamer.
  static Registre* r = new Registre;
  return *r;
}

}  // namespace orvel::pair
