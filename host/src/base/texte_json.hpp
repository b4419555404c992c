#pragma once

#include <cstddef>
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

// Lines read straight from a descriptor into one buffer reused from line to line: a line of ten
// megabytes costs one copy from the system and no page faults once the buffer has grown, with
// no stream and no piece copied between. A line longer than `tailleMaximale` is read and dropped
// (TropLongue), so that the next line is still read.
class LecteurLignes {
 public:
  explicit LecteurLignes(int fd, std::size_t tailleMaximale = tailleMaximaleOctets)
      : fd_(fd), tailleMaximale_(tailleMaximale) {}
  ~LecteurLignes();
  LecteurLignes(const LecteurLignes&) = delete;
  LecteurLignes& operator=(const LecteurLignes&) = delete;

  // The next line without its end, valid until the next call, which wipes it (it may have held a
  // password).
  Ligne lire(std::string_view& ligne);

 private:
  int fd_;
  std::size_t tailleMaximale_;
  std::string tampon_;
  std::size_t debut_ = 0, fin_ = 0;  // the bytes read and not handed out yet
};

}  // namespace orvel::texte_json
