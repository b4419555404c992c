#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/erreurs.hpp"
#include "base/resultat.hpp"

namespace orvel::pair {

// Why an operation failed: the code the page is given, and the detail for the standard error.
struct EchecPair {
  Erreur code;
  std::string detail;
};
template <typename T>
using Resultat = orvel::Resultat<T, EchecPair>;

// A session description as the page knows it: "offer" or "answer", and the SDP text.
struct Description {
  std::string type;
  std::string sdp;
};

// The bytes waiting to leave, and the order of that measure: reports reach the page by different
// paths, and only the latest one counts.
struct Tampon {
  std::uint64_t octets = 0;
  std::uint64_t marque = 0;
};

struct Configuration {
  std::optional<std::string> serveurStun;  // "stun://host:port"; the ICE agent takes one
  bool relaisSeulement = false;
};

// What a connection reports, from GStreamer's threads. States use the page's names ("new",
// "gathering", "complete", "connecting", "open", "closed"...).
class Observateur {
 public:
  virtual ~Observateur() = default;
  // Also after each local candidate, with the local description that now holds it.
  virtual void rassemblement(std::string_view etat, const std::optional<Description>& locale) = 0;
  virtual void connexion(std::string_view etat) = 0;
  virtual void canal(std::string_view etat, const std::string& etiquette, bool ordonne) = 0;
  // False when the message cannot be kept: the channel is then closed.
  virtual bool message(std::string contenu, bool binaire) = 0;
  virtual void tamponBas(Tampon tampon) = 0;
};

// One peer connection on webrtcbin with at most one data channel: the first one created here or
// opened by the peer. Callable from any thread but GStreamer's own; closing frees everything.
class Connexion {
 public:
  static Resultat<std::unique_ptr<Connexion>> ouvrir(const Configuration& configuration,
                                                     std::weak_ptr<Observateur> observateur);
  ~Connexion();
  Connexion(const Connexion&) = delete;
  Connexion& operator=(const Connexion&) = delete;

  Resultat<void> creerCanal(const std::string& etiquette, bool ordonne);
  Resultat<Description> creerOffre();
  Resultat<Description> creerReponse();
  Resultat<void> definirDescriptionLocale(const Description& description);
  Resultat<void> definirDescriptionDistante(const Description& description);
  // The local description with the candidates gathered so far.
  std::optional<Description> descriptionLocale() const;

  // Queues one message; the bytes then waiting to leave.
  Resultat<Tampon> envoyer(const std::string& texte);
  Tampon tampon() const;
  void definirSeuilTamponBas(std::uint64_t octets);
  // Safe from GStreamer's threads: the channel closes asynchronously.
  void fermerCanal();
  void fermer();

  struct Interne;

 private:
  explicit Connexion(std::shared_ptr<Interne> interne) : interne_(std::move(interne)) {}
  std::shared_ptr<Interne> interne_;
};

// Checks a page-given description before webrtcbin sees it: a known type and parseable SDP.
Resultat<void> verifierDescription(const Description& description);

// "stun:host[:port]" as the page gives it, to "stun://host:port"; nothing when malformed.
std::optional<std::string> adresseStun(std::string_view url);

}  // namespace orvel::pair
