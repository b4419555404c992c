#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "pair/connexion.hpp"
#include "pair/file_entrante.hpp"

namespace orvel::pair {

using Emetteur = std::function<void(const std::string& nom, const nlohmann::json& donnees)>;

// The largest text a peer may send (in UTF-16 code units) and one piece more: what the host may
// hold for a page that has not read yet.
inline constexpr std::size_t capaciteEntranteUnites = 20'971'520 + 2'000;

// One connection as the page sees it: its id, its events, the messages waiting to be read.
class PairActif : public Observateur {
 public:
  PairActif(std::string id, Emetteur emettre) : id_(std::move(id)), emettre_(std::move(emettre)) {}
  const std::string& id() const { return id_; }
  FileEntrante& entrants() { return entrants_; }

  void rassemblement(std::string_view etat, const std::optional<Description>& locale) override;
  void connexion(std::string_view etat) override;
  void canal(std::string_view etat, const std::string& etiquette, bool ordonne) override;
  bool message(std::string contenu, bool binaire) override;
  void tamponBas(Tampon tampon) override;

 private:
  std::string id_;
  Emetteur emettre_;
  FileEntrante entrants_{capaciteEntranteUnites};
};

struct Pair {
  std::shared_ptr<PairActif> actif;
  std::shared_ptr<Connexion> connexion;
};

// The open connections of the process, by id. Several may exist; closing one frees all it holds.
class Registre {
 public:
  static constexpr std::size_t connexionsMaximales = 16;

  Resultat<std::string> creer(const Configuration& configuration, Emetteur emettre);
  std::optional<Pair> trouver(const std::string& id) const;
  bool fermer(const std::string& id);
  // When the page goes away: nothing it opened stays alive.
  void fermerTout();

 private:
  mutable std::mutex verrou_;
  std::map<std::string, Pair> pairs_;
  std::uint64_t suivant_ = 1;
};

nlohmann::json versJson(Tampon tampon);

// The one registry of the process, shared by the page's bridge and the window's hooks.
Registre& registre();

}  // namespace orvel::pair
