#pragma once

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace orvel::pair {

struct MessageRecu {
  std::string contenu;  // UTF-8 text, or raw bytes when binaire
  bool binaire = false;
};

// Messages received from the peer and not yet read by the page. Its size is bounded so that a
// peer cannot fill the host's memory faster than the page reads; past the bound it is dropped.
class FileEntrante {
 public:
  explicit FileEntrante(std::size_t capaciteUnites) : capacite_(capaciteUnites) {}

  enum class Ajout { ASignaler, DejaSignale, Debordement };
  // ASignaler: the page is not yet told that messages wait.
  Ajout ajouter(MessageRecu message);

  struct Lot {
    std::vector<MessageRecu> messages;
    bool reste = false;  // more wait; the page reads again without a new signal
  };
  // At least one message when any waits, then as many as fit in `maxUnites`.
  Lot lire(std::size_t maxUnites);
  std::size_t unites() const;

  // UTF-16 code units of a message as the page will hold it (bytes for binary data).
  static std::size_t unitesDe(const MessageRecu& message);

 private:
  mutable std::mutex verrou_;
  std::deque<MessageRecu> messages_;
  std::size_t capacite_;
  std::size_t unites_ = 0;
  bool signale_ = false;
  bool debordee_ = false;
};

}  // namespace orvel::pair
