#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/resultat.hpp"
#include "coffre/secret.hpp"

// The entry map last read or saved, kept by the open vault as its canonical text, so that a save
// of a few changes rebuilds the whole map without the page sending it again. Its token names that
// map: changes computed against any other are refused.
namespace orvel::coffre {

// A value's middle replaced: `debut` and `longueur` count UTF-16 code units of the old value (the
// page's string units), `texte` is the new middle.
struct Epissure {
  std::string cle;
  std::size_t debut = 0;
  std::size_t longueur = 0;
  std::string texte;
};

// What changed since the kept map: values set whole, keys removed, values spliced. Each key
// appears at most once.
struct Modification {
  std::vector<std::pair<std::string, std::string>> remplacees;
  std::vector<std::string> retirees;
  std::vector<Epissure> epissures;
};

class CarteGardee {
 public:
  CarteGardee() = default;
  CarteGardee(CarteGardee&&) noexcept = default;
  CarteGardee& operator=(CarteGardee&&) noexcept = default;
  ~CarteGardee() { oublier(); }

  // Keeps a canonical map's text under a new token (the same one for the map already kept).
  void garder(std::string_view texte);
  // Wipes what is kept; no token is then valid.
  void oublier();
  // The kept map's token; empty when nothing is kept.
  const std::string& jeton() const { return jeton_; }

  // The kept map with `m` applied, as canonical text, built beside the kept one (which stays as
  // it is): "modification-invalide" for a key removed or spliced that the map does not hold, a
  // key named twice, a splice outside its value or cutting a surrogate pair, or a text that is
  // not UTF-8; "base-perimee" when nothing is kept. The view lives until the next call.
  Resultat<std::string_view> appliquer(const Modification& m);
  // The text built by the last appliquer becomes the kept one, under a new token.
  void adopter();

 private:
  struct Entree {
    std::string cle;           // as read
    std::size_t debut = 0;     // of the key's literal
    std::size_t valeur = 0;    // first byte of the value's content, past its quotation mark
    std::size_t fin = 0;       // the value's closing quotation mark
  };
  bool indexer();

  TexteSecret texte_;
  std::vector<Entree> entrees_;
  bool indexe_ = false;
  // The next map, its memory reused from one save to the next.
  TexteSecret brouillon_;
  std::vector<Entree> entreesBrouillon_;
  std::string jeton_;
};

// From byte `depuis` of a string's content escaped as the canonical form writes it, the byte
// `unites` UTF-16 units further: nothing when the content ends first or the position falls
// between the two halves of a surrogate pair.
std::optional<std::size_t> avancerUnites(std::string_view contenu, std::size_t depuis, std::size_t unites);

}  // namespace orvel::coffre
