// STUN addresses as the page gives them: bounded, read in one pass; an accepted one names the
// same host and a port from 1 to 65535, and its "stun://host:port" form reads back the same.
#include "pair/connexion.hpp"
#include "verifier.hpp"

using namespace orvel;
using fuzz::verifier;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* donnees, std::size_t taille) {
  const std::string_view url = fuzz::texte(donnees, taille);
  const auto adresse = pair::adresseStun(url);
  if (!adresse) return 0;
  verifier(url.starts_with("stun:") && adresse->starts_with("stun://"));
  const std::string_view reste = std::string_view(*adresse).substr(7);
  const auto deuxPoints = reste.rfind(':');
  verifier(deuxPoints != std::string_view::npos && deuxPoints > 0);
  const std::string_view hote = reste.substr(0, deuxPoints);
  verifier(url.substr(5, hote.size()) == hote);
  const int port = std::stoi(std::string(reste.substr(deuxPoints + 1)));
  verifier(port >= 1 && port <= 65535);
  verifier(pair::adresseStun("stun:" + std::string(reste)) == adresse);
  return 0;
}
