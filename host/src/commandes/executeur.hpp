#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/resultat.hpp"
#include "commandes/table.hpp"

namespace orvel {

// A call as the page sends it in one JSON text: {"nom": ..., "arguments": ...}.
struct MessagePont {
  std::string nom;
  json arguments;  // null when the message has none
};
// The call a bridge message holds, or the bridge's refusal text.
Resultat<MessagePont, std::string> lireMessagePont(std::string_view texte);

// The map of a save call written as {"nom":"enregistrer_coffre","arguments":{"entrees":<map>}}
// (or with ,"jeton":true after the map, then told in `jeton`) with nothing around it: a view into
// `texte`, for the save that checks it while sealing it. Nothing for any other text, which the
// general reading then takes (the answers are the same either way).
std::optional<std::string_view> texteCarteAEnregistrer(std::string_view texte, bool* jeton = nullptr);

// Runs calls as tasks on a pool of worker threads, several at once. The callback runs on the
// worker thread; the caller hands the answer to its own thread if it needs to.
class Executeur {
 public:
  using Rappel = std::function<void(Reponse)>;

  Executeur(Contexte& ctx, unsigned nombreDeFils);
  ~Executeur();
  Executeur(const Executeur&) = delete;
  Executeur& operator=(const Executeur&) = delete;

  void soumettre(std::string nom, json arguments, std::optional<Corps> corps, Rappel rappel);
  // A call still as the page's JSON text, {"nom": ..., "arguments": ...}: read on the worker, so
  // that a large one does not hold up the thread that handed it over.
  void soumettreMessage(std::string message, Rappel rappel);
  // Waits until every submitted call has answered.
  void attendreFin();

 private:
  struct Tache {
    std::string nom;
    json arguments;
    std::optional<Corps> corps;
    Rappel rappel;
    std::optional<std::string> message;  // when set, the call is still to be read from it
  };
  void ajouter(Tache tache);
  void boucle();

  Contexte& ctx_;
  std::mutex verrou_;
  std::condition_variable travail_;
  std::condition_variable fini_;
  std::deque<Tache> file_;
  unsigned enCours_ = 0;
  bool arret_ = false;
  std::vector<std::thread> fils_;
};

}  // namespace orvel
