#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

// A strict JSON reader for the vault's files. The general-purpose parser of the commands accepts
// a member given twice and reads on regardless; the vault's format refuses both, and a hostile
// file must not be able to make the reader hold more than the members it looks for.
namespace orvel::coffre::lecture_json {

struct Membre;

struct Valeur {
  enum class Type : unsigned char { Nul, Booleen, Nombre, Texte, Tableau, Objet };
  Type type = Type::Nul;
  std::optional<std::uint64_t> naturel;  // a number written as a non-negative integer, no fraction or exponent
  std::string texte;
  std::vector<Membre> membres;  // an object's kept members, each name once

  const Membre* membre(std::string_view nom) const;
};

struct Membre {
  std::string nom;
  Valeur valeur;
  bool repete = false;  // the name appeared more than once in its object
};

// Which members of objects to keep, by name and depth (0 for the members of the outer value).
// Arrays are checked but their elements are never kept.
using Filtre = bool (*)(std::string_view nom, int profondeur);

// Exactly one JSON value with nothing around it but white space; valid UTF-8 in every string.
std::optional<Valeur> analyser(std::string_view texte, Filtre garder);

// One JSON object whose values are all strings (a later member of the same name wins).
std::optional<nlohmann::json> analyserObjetDeTextes(std::string_view texte);

// Any JSON text, as strictly as above, into a JSON value: the commands' calls, read much faster
// than the general-purpose parser reads long strings. Objects and arrays nest at most
// `profondeurMaximale` deep; a later member of the same name wins; numbers are read as that
// parser reads them (unsigned, signed, then floating point).
std::optional<nlohmann::json> analyserValeur(std::string_view texte, std::size_t profondeurMaximale);

// True when the text is an entry map exactly as format::serialiserEntrees writes it: one object
// of strings, compact, names in ascending byte order and each once, strings escaped only where
// JSON requires it and as ecrireTexte does, valid UTF-8. Read by any reader here and written
// back, such a text comes out byte for byte the same; it is checked in one pass, building nothing.
bool estCarteCanonique(std::string_view texte);

// The same check on a text another thread is still writing, so that it runs while the text is
// produced: only its first `disponibles` bytes are read, more awaited as the writer raises it
// (release, then notify); `abandon` there stops the check with false.
inline constexpr std::size_t abandon = SIZE_MAX;
bool estCarteCanonique(std::string_view texte, const std::atomic<std::size_t>& disponibles);

// The members of one JSON object, each value as its text within `texte` (white space around it
// left out), checked as analyserValeur checks them: nothing where analyserValeur refuses the
// text or reads anything but an object. A later member of the same name wins. A value's text
// may be read again by analyserValeur with one level less.
using Membres = std::vector<std::pair<std::string, std::string_view>>;
std::optional<Membres> analyserMembres(std::string_view texte, std::size_t profondeurMaximale);

// The same, with the members of the member named `nomInterieur` read in the same pass when its
// value is an object (with two levels less), nothing for them otherwise.
std::optional<std::pair<Membres, std::optional<Membres>>> analyserMembres(std::string_view texte,
                                                                           std::size_t profondeurMaximale,
                                                                           std::string_view nomInterieur);

// The same, except that the first value of a member named `nomNonVerifie` within the inner
// object, when it is an object, is only stepped over (strings to their closing quotation mark,
// brackets counted, nothing checked): its text is then in `nonVerifiee`. For a caller that checks
// that text itself, as strictly, before it trusts the rest; whenever it does not (or the member
// it reads is another one of that name), it must read the whole text again with the function above.
std::optional<std::pair<Membres, std::optional<Membres>>> analyserMembres(std::string_view texte,
                                                                           std::size_t profondeurMaximale,
                                                                           std::string_view nomInterieur,
                                                                           std::string_view nomNonVerifie,
                                                                           std::optional<std::string_view>& nonVerifiee);

// The length of the leading run of bytes a JSON string holds as they are: no quotation mark,
// reverse solidus or control character, and with `asciiSeulement` no byte above 0x7F (which the
// reader must check as UTF-8). Eight bytes at a time: the long texts of a save are mostly such runs.
inline std::size_t segmentSimple(const char* p, std::size_t n, bool asciiSeulement) {
  constexpr std::uint64_t un = 0x0101010101010101ull, haut = 0x8080808080808080ull;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    const std::uint64_t guillemet = w ^ (un * '"'), barre = w ^ (un * '\\');
    std::uint64_t special = ((w - un * 0x20) & ~w) | ((guillemet - un) & ~guillemet) | ((barre - un) & ~barre);
    if (asciiSeulement) special |= w;
    if (special & haut) break;  // one of these eight bytes is special: found below, one at a time
  }
  for (; i < n; ++i) {
    const auto c = static_cast<unsigned char>(p[i]);
    if (c < 0x20 || c == '"' || c == '\\' || (asciiSeulement && c >= 0x80)) break;
  }
  return i;
}

// A JSON string literal escaped only where JSON requires it: quotation mark, reverse solidus
// and control characters; every other character as its UTF-8 bytes.
template <class Sortie>
void ecrireTexte(Sortie& sortie, std::string_view texte) {
  static constexpr char hex[] = "0123456789abcdef";
  sortie.push_back('"');
  for (std::size_t i = 0; i < texte.size(); ++i) {
    const std::size_t simple = segmentSimple(texte.data() + i, texte.size() - i, false);
    sortie.append(texte.data() + i, simple);
    i += simple;
    if (i == texte.size()) break;
    const auto c = static_cast<unsigned char>(texte[i]);
    switch (c) {
      case '"': sortie.append("\\\""); break;
      case '\\': sortie.append("\\\\"); break;
      case '\b': sortie.append("\\b"); break;
      case '\f': sortie.append("\\f"); break;
      case '\n': sortie.append("\\n"); break;
      case '\r': sortie.append("\\r"); break;
      case '\t': sortie.append("\\t"); break;
      default: {
        const char echappe[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
        sortie.append(echappe, sizeof echappe);
      }
    }
  }
  sortie.push_back('"');
}

}  // namespace orvel::coffre::lecture_json
