// The UTF-8 check against GLib's validator, and the repair: its output is always well-formed,
// leaves well-formed text as it is, and repairing twice changes nothing.
#include <glib.h>

#include "base/utf8.hpp"
#include "verifier.hpp"

using namespace orvel;
using fuzz::verifier;

namespace {

// GLib stops at NUL, which is well-formed here: each piece between NULs is checked on its own.
bool valideSelonGlib(std::string_view octets) {
  std::size_t debut = 0;
  for (;;) {
    const std::size_t nul = octets.find('\0', debut);
    const std::string_view piece = octets.substr(debut, nul == std::string_view::npos ? nul : nul - debut);
    if (!g_utf8_validate_len(piece.data(), piece.size(), nullptr)) return false;
    if (nul == std::string_view::npos) return true;
    debut = nul + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* donnees, std::size_t taille) {
  const std::string_view octets = fuzz::texte(donnees, taille);
  const bool valide = utf8::valide(octets);
  verifier(valide == valideSelonGlib(octets));

  const std::string repare = utf8::avecRemplacement(octets);
  verifier(utf8::valide(repare));
  verifier(valide == (repare == octets));
  verifier(utf8::avecRemplacement(repare) == repare);
  // Each ill-formed byte becomes at most one U+FFFD (three bytes).
  verifier(repare.size() <= 3 * octets.size());
  return 0;
}
