/*
 * Holds received messages in arrival order under one mutex and counts them in UTF-16 code units,
 * so the bound applies to what the page will hold. `ajouter` tells the caller whether the page
 * still has to be told that messages wait, and `lire` hands them back in batches. After one
 * overflow the queue stays dropped and refuses everything that comes later.
 */
#include "pair/file_entrante.hpp"

namespace orvel::pair {

std::size_t FileEntrante::unitesDe(const MessageRecu& message) {
  if (message.binaire) return message.contenu.size();
  std::size_t n = 0;
  for (unsigned char c : message.contenu) {
    // A lead byte of 0xF0 or more starts a four-byte sequence. It counts once here and once below,
    // so it makes two units.
    if ((c & 0xC0) != 0x80) ++n;  // one unit per character...
    if (c >= 0xF0) ++n;           // ...and two beyond the BMP
  }
  return n;
}

FileEntrante::Ajout FileEntrante::ajouter(MessageRecu message) {
  const std::size_t n = unitesDe(message);
  std::lock_guard l(verrou_);
  if (debordee_) return Ajout::Debordement;
  // Written as a subtraction because `unites_` never exceeds `capacite_`. The sum `unites_ + n`
  // could wrap on a huge `n`, but this form cannot.
  if (n > capacite_ - unites_) {
    debordee_ = true;
    messages_.clear();
    unites_ = 0;
    return Ajout::Debordement;
  }
  unites_ += n;
  messages_.push_back(std::move(message));
  if (signale_) return Ajout::DejaSignale;
  signale_ = true;
  return Ajout::ASignaler;
}

FileEntrante::Lot FileEntrante::lire(std::size_t maxUnites) {
  Lot lot;
  std::lock_guard l(verrou_);
  std::size_t pris = 0;
  while (!messages_.empty()) {
    const std::size_t n = unitesDe(messages_.front());
    // The first message is taken even when it alone exceeds `maxUnites`, so a read never returns
    // empty while messages wait.
    if (!lot.messages.empty() && pris + n > maxUnites) break;
    pris += n;
    unites_ -= n;
    lot.messages.push_back(std::move(messages_.front()));
    messages_.pop_front();
  }
  lot.reste = !messages_.empty();
  // Only an emptied queue clears `signale_`. While `reste` is true, further arrivals return
  // `DejaSignale` and emit no new signal.
  if (!lot.reste) signale_ = false;
  return lot;
}

std::size_t FileEntrante::unites() const {
  std::lock_guard l(verrou_);
  return unites_;
}

}  // namespace orvel::pair
