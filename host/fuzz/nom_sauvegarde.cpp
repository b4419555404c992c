// Backup names as found in the folder: a name that reads is exactly the name written for its date
// and time, and an instant's names always read back to that instant.
#include <cstring>

#include "depot/sauvegardes.hpp"
#include "verifier.hpp"

using namespace orvel::depot;
using orvel::fuzz::verifier;

namespace {

Instant instantDe(const std::string& date, const std::string& heure) {
  std::tm t{};
  t.tm_year = std::stoi(date.substr(0, 4)) - 1900;
  t.tm_mon = std::stoi(date.substr(5, 2)) - 1;
  t.tm_mday = std::stoi(date.substr(8, 2));
  if (!heure.empty()) {
    t.tm_hour = std::stoi(heure.substr(0, 2));
    t.tm_min = std::stoi(heure.substr(2, 2));
    t.tm_sec = std::stoi(heure.substr(4, 2));
  }
  return std::chrono::system_clock::from_time_t(timegm(&t));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* donnees, std::size_t taille) {
  const std::string_view nom = orvel::fuzz::texte(donnees, taille);
  if (const auto lu = lireNomSauvegarde(nom)) {
    verifier(lu->date.size() == 10);
    // The clock counts nanoseconds: its instants end in 2262.
    const int annee = std::stoi(lu->date.substr(0, 4));
    if (annee < 1970 || annee >= 2262) return 0;
    const Instant instant = instantDe(lu->date, lu->heure);
    if (lu->nature == NatureSauvegarde::Quotidienne) {
      verifier(lu->heure.empty() && nomSauvegardeQuotidienne(instant) == nom);
    } else {
      verifier(lu->heure.size() == 6 && nomAvantRestauration(instant) == nom);
    }
  }

  // Any instant the clock holds from 1970: both of its names read back to it.
  if (taille >= 8) {
    std::uint64_t secondes = 0;
    std::memcpy(&secondes, donnees, 8);
    secondes %= 9'000'000'000ULL;
    const Instant instant = std::chrono::system_clock::from_time_t(static_cast<std::time_t>(secondes));
    const auto quotidienne = lireNomSauvegarde(nomSauvegardeQuotidienne(instant));
    const auto avant = lireNomSauvegarde(nomAvantRestauration(instant));
    verifier(quotidienne && quotidienne->nature == NatureSauvegarde::Quotidienne);
    verifier(avant && avant->nature == NatureSauvegarde::AvantRestauration && avant->date == quotidienne->date);
    verifier(instantDe(avant->date, avant->heure) == instant);
  }
  return 0;
}
