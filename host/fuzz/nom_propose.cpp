// The proposed-name header: whatever it holds, the name is well-formed UTF-8 with no control
// character and nothing that reorders the text on screen; a plain name is kept as it is.
#include <glib.h>

#include "base/utf8.hpp"
#include "documents/nom_propose.hpp"
#include "verifier.hpp"

using namespace orvel;
using fuzz::verifier;

namespace {

bool trompeur(gunichar c) {
  return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x61c || c == 0x200e || c == 0x200f ||
         (c >= 0x202a && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* donnees, std::size_t taille) {
  const std::string entete(fuzz::texte(donnees, taille));
  verifier(documents::nomProposeDepuisEntete(std::nullopt).empty());
  const std::string nom = documents::nomProposeDepuisEntete(entete);
  verifier(utf8::valide(nom));
  for (const char* p = nom.c_str(); p < nom.c_str() + nom.size(); p = g_utf8_next_char(p))
    verifier(!trompeur(g_utf8_get_char(p)));

  const bool visible = std::all_of(entete.begin(), entete.end(), [](char c) { return c >= 32 && c <= 126; });
  if (!visible && entete.find('\t') == std::string::npos) verifier(nom.empty());
  // Letters, digits and the usual punctuation of a name come through untouched.
  const bool simple = std::all_of(entete.begin(), entete.end(), [](char c) {
    return g_ascii_isalnum(c) || c == ' ' || c == '-' || c == '_' || c == '.' || c == '(' || c == ')';
  });
  if (simple) verifier(nom == entete);
  return 0;
}
