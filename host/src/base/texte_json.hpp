#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

// Bounds on the JSON texts the host is handed (a bridge message, a request line), checked before
// any parse: a parser that recurses, or a copy of what it built, must never meet an unbounded text.
namespace orvel::texte_json {

// Enough for the map of the largest transfer file, every character of it escaped.
inline constexpr std::size_t tailleMaximaleOctets = 335'544'320;
inline constexpr std::size_t profondeurMaximale = 256;

// Why the text is refused ("trop volumineux…", "trop imbriqué…"), or nothing when it may be parsed.
std::optional<std::string> refus(std::string_view texte, std::size_t tailleMaximale = tailleMaximaleOctets,
                                 std::size_t profondeur = profondeurMaximale);

enum class Ligne { Lue, TropLongue, Fin };

// Reads one line without its end, keeping at most `tailleMaximale` bytes: the rest of a longer
// line is read and dropped, so that the next line is still read.
Ligne lireLigne(std::istream& flux, std::string& ligne, std::size_t tailleMaximale = tailleMaximaleOctets);

}  // namespace orvel::texte_json
