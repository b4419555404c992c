#include "coffre/lecture_json.hpp"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvel::coffre::lecture_json {

namespace {

// The character a one-letter escape stands for ("\\n" and the like), 0 for any other letter.
char echappementCourt(char lettre) {
  switch (lettre) {
    case '"': return '"';
    case '\\': return '\\';
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    default: return 0;
  }
}

// The offset of the quotation mark that closes a string literal whose content starts at `p`
// (the first one no odd run of reverse solidi escapes), or npos; nothing else is checked. Sixty-
// four bytes at a time where the processor allows it: the long texts of a save hold an escaped
// quotation mark every few bytes.
std::size_t finDeTexte(const char* p, std::size_t n) {
  std::size_t i = 0;
  bool echappe = false;  // the next byte is escaped
#if defined(__SSE2__)
  const auto masque = [](const char* q, char c) {
    const __m128i v = _mm_set1_epi8(c);
    std::uint64_t m = 0;
    for (int k = 0; k < 4; ++k) {
      const __m128i octets = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q + 16 * k));
      m |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(octets, v)))) << (16 * k);
    }
    return m;
  };
  for (; i + 64 <= n; i += 64) {
    const std::uint64_t guillemets = masque(p + i, '"');
    std::uint64_t barres = masque(p + i, '\\');
    std::uint64_t echappes = echappe ? 1 : 0;
    barres &= ~echappes;
    echappe = false;
    // Each reverse solidus escapes the byte after it, which escapes nothing in turn.
    while (barres) {
      const int k = __builtin_ctzll(barres);
      if (k == 63) echappe = true;
      echappes |= 2ull << k;
      barres &= ~(3ull << k);
    }
    if (const std::uint64_t fins = guillemets & ~echappes) return i + static_cast<std::size_t>(__builtin_ctzll(fins));
  }
#endif
  for (; i < n; ++i) {
    if (echappe) echappe = false;
    else if (p[i] == '\\') echappe = true;
    else if (p[i] == '"') return i;
  }
  return std::string_view::npos;
}

// Kept values nest no deeper than this, whatever the filter says; deeper ones are only checked.
constexpr int profondeurGardeeMaximale = 16;

class Analyseur {
 public:
  explicit Analyseur(std::string_view texte)
      : debut_(reinterpret_cast<const unsigned char*>(texte.data())),
        p_(debut_),
        fin_(p_ + texte.size()),
        finReelle_(fin_) {}

  // A text still being written: only its first `disponibles` bytes may be read, and more are
  // awaited as the writer raises it (see estCarteCanonique).
  Analyseur(std::string_view texte, const std::atomic<std::size_t>& disponibles) : Analyseur(texte) {
    disponibles_ = &disponibles;
    fin_ = debut_ + std::min(disponibles.load(std::memory_order_acquire), texte.size());
  }

  // At least `n` bytes readable from p_, awaited if the writer has not reached them: false when
  // fewer remain in the whole text, or the writer gave up.
  bool assurer(std::size_t n) {
    while (static_cast<std::size_t>(fin_ - p_) < n && fin_ < finReelle_) {
      const auto lus = static_cast<std::size_t>(fin_ - debut_);
      std::size_t v;
      while ((v = disponibles_->load(std::memory_order_acquire)) == lus) disponibles_->wait(lus, std::memory_order_acquire);
      if (v == abandon) {
        finReelle_ = fin_;
        return false;
      }
      fin_ = debut_ + std::min(v, static_cast<std::size_t>(finReelle_ - debut_));
    }
    return static_cast<std::size_t>(fin_ - p_) >= n;
  }
  bool toutLu() const { return p_ == finReelle_; }

  void espaces() {
    while (p_ < fin_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r')) ++p_;
  }
  bool fini() {
    espaces();
    return p_ == fin_;
  }
  bool attendre(unsigned char c) {
    espaces();
    if (p_ == fin_ || *p_ != c) return false;
    ++p_;
    return true;
  }
  bool voit(unsigned char c) {
    espaces();
    return p_ < fin_ && *p_ == c;
  }

  // The rest of a string literal whose opening quote is read; its decoded text is appended to
  // `sortie` unless it is null. Runs of plain bytes are appended whole: a long text is copied once,
  // not byte by byte. `echappement` reads one escape, `p_` on its backslash.
  template <class Echappement>
  bool lireSuiteTexte(std::string* sortie, Echappement echappement) {
    const unsigned char* debut = p_;  // the run not yet appended
    const auto ajouterSegment = [&] {
      if (sortie) sortie->append(reinterpret_cast<const char*>(debut), p_ - debut);
    };
    for (;;) {
      p_ += segmentSimple(reinterpret_cast<const char*>(p_), fin_ - p_, true);
      if (p_ == fin_) {
        if (!assurer(1)) return false;
        continue;
      }
      const unsigned char c = *p_;
      if (c == '"') {
        ajouterSegment();
        ++p_;
        return true;
      }
      if (c < 0x20) return false;
      if (c == '\\') {
        ajouterSegment();
        if (!echappement(sortie)) return false;
        debut = p_;
      } else if (!sauterUtf8()) {
        return false;
      }
    }
  }

  bool lireTexte(std::string* sortie) {
    return attendre('"') && lireSuiteTexte(sortie, [this](std::string* s) { return lireEchappement(s); });
  }

  // A string literal spelt as ecrireTexte writes it: escapes only where JSON requires them, the
  // short form where there is one, else \u00xx in lower case; valid UTF-8 everywhere else.
  // No white space before it. Its decoded text is appended to `sortie` unless it is null.
  bool lireTexteCanonique(std::string* sortie) {
    if (!assurer(1) || *p_ != '"') return false;
    ++p_;
    return lireSuiteTexte(sortie, [this](std::string* s) { return lireEchappementCanonique(s); });
  }

  bool lireEchappementCanonique(std::string* sortie) {
    assurer(6);  // the longest escape, or what remains
    if (fin_ - p_ < 2) return false;
    char decode = echappementCourt(p_[1]);
    if (!decode) {
      if (p_[1] != 'u' || fin_ - p_ < 6 || p_[2] != '0' || p_[3] != '0' || (p_[4] != '0' && p_[4] != '1')) return false;
      const unsigned char h = p_[5];
      const int bas = h >= '0' && h <= '9' ? h - '0' : h >= 'a' && h <= 'f' ? h - 'a' + 10 : -1;
      if (bas < 0) return false;
      decode = static_cast<char>((p_[4] - '0') * 16 + bas);
      // The five with a short form are never spelt this way.
      if (decode == '\b' || decode == '\f' || decode == '\n' || decode == '\r' || decode == '\t') return false;
      p_ += 4;
    }
    p_ += 2;
    if (sortie) sortie->push_back(decode);
    return true;
  }

  // An entry map as format::serialiserEntrees writes it, and nothing after it.
  bool lireCarteCanonique() {
    if (!assurer(1) || *p_ != '{') return false;
    ++p_;
    if (assurer(1) && *p_ == '}') return ++p_, toutLu();
    std::string precedente, nom;
    for (bool premier = true;; premier = false) {
      nom.clear();
      if (!lireTexteCanonique(&nom)) return false;
      // Ascending byte order of the decoded names, each once.
      if (!premier && !(precedente < nom)) return false;
      precedente.swap(nom);
      if (!assurer(1) || *p_ != ':') return false;
      ++p_;
      if (!lireTexteCanonique(nullptr)) return false;
      if (!assurer(1)) return false;
      if (*p_ == '}') return ++p_, toutLu();
      if (*p_ != ',') return false;
      ++p_;
    }
  }

  // Checks one value as lireJson reads it (the same refusals, the same depth), building nothing.
  bool validerJson(std::size_t profondeur, std::size_t profondeurMaximale) {
    espaces();
    if (p_ == fin_) return false;
    switch (*p_) {
      case '{':
      case '[': {
        const unsigned char fermante = *p_ == '{' ? '}' : ']';
        const bool objet = *p_ == '{';
        if (profondeur >= profondeurMaximale) return false;
        ++p_;
        if (voit(fermante)) return attendre(fermante);
        for (;;) {
          if (objet && !lireCle(nullptr)) return false;
          if (!validerJson(profondeur + 1, profondeurMaximale)) return false;
          if (voit(',')) {
            ++p_;
            continue;
          }
          return attendre(fermante);
        }
      }
      case '"': return lireTexte(nullptr);
      case 't': return lireMot("true");
      case 'f': return lireMot("false");
      case 'n': return lireMot("null");
      default: {
        nlohmann::json nombre;
        return lireNombreJson(nombre);
      }
    }
  }

  // The members of one object, each value as its text; a later member of the same name wins.
  // The members of the member named `nomInterieur`, when its value is an object, are read in the
  // same pass into `interieurs` (nothing when the last such member is not an object).
  bool lireMembres(Membres& membres, std::size_t profondeurMaximale, std::string_view nomInterieur = {},
                   std::optional<Membres>* interieurs = nullptr, std::string_view nomNonVerifieInterieur = {},
                   std::string_view nomNonVerifie = {}) {
    if (!attendre('{') || profondeurMaximale == 0) return false;
    if (voit('}')) return attendre('}');
    std::string nom;
    for (;;) {
      nom.clear();
      if (!lireCle(&nom)) return false;
      espaces();
      const unsigned char* debut = p_;
      if (interieurs && nom == nomInterieur) {
        interieurs->reset();
        if (p_ < fin_ && *p_ == '{') {
          if (!lireMembres(interieurs->emplace(), profondeurMaximale - 1, {}, nullptr, {}, nomNonVerifieInterieur)) return false;
        } else if (!validerJson(1, profondeurMaximale)) {
          return false;
        }
      } else if (!nomNonVerifie.empty() && !nonVerifiee_ && nom == nomNonVerifie && p_ < fin_ && *p_ == '{') {
        if (!sauterObjetSansVerifier()) return false;
        nonVerifiee_ = std::string_view(reinterpret_cast<const char*>(debut), p_ - debut);
      } else if (!validerJson(1, profondeurMaximale)) {
        return false;
      }
      const std::string_view valeur(reinterpret_cast<const char*>(debut), p_ - debut);
      auto it = std::find_if(membres.begin(), membres.end(), [&](const auto& m) { return m.first == nom; });
      if (it != membres.end()) it->second = valeur;
      else membres.emplace_back(nom, valeur);
      if (voit(',')) {
        ++p_;
        continue;
      }
      return attendre('}');
    }
  }

  // Steps over one object, `p_` on its opening brace, checking nothing: strings to their closing
  // quotation mark, brackets counted. False when the text ends first.
  bool sauterObjetSansVerifier() {
    std::size_t niveau = 0;
    while (p_ < fin_) {
      const unsigned char c = *p_;
      if (c == '"') {
        const std::size_t fin = finDeTexte(reinterpret_cast<const char*>(p_ + 1), fin_ - p_ - 1);
        if (fin == std::string_view::npos) return false;
        p_ += fin + 2;
        continue;
      }
      ++p_;
      if (c == '{' || c == '[') {
        ++niveau;
      } else if ((c == '}' || c == ']') && --niveau == 0) {
        return true;
      }
    }
    return false;
  }

  std::optional<std::string_view> nonVerifiee() const { return nonVerifiee_; }

  bool lireEchappement(std::string* sortie) {
    ++p_;
    if (p_ == fin_) return false;
    const char simple = *p_ == '/' ? '/' : echappementCourt(*p_);
    if (!simple && *p_ != 'u') return false;
    ++p_;
    if (simple) {
      if (sortie) sortie->push_back(simple);
      return true;
    }
    std::uint32_t point = 0;
    if (!lireHex4(point)) return false;
    if (point >= 0xDC00 && point <= 0xDFFF) return false;  // a low surrogate alone
    if (point >= 0xD800 && point <= 0xDBFF) {
      std::uint32_t bas = 0;
      if (fin_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
      p_ += 2;
      if (!lireHex4(bas) || bas < 0xDC00 || bas > 0xDFFF) return false;
      point = 0x10000 + ((point - 0xD800) << 10) + (bas - 0xDC00);
    }
    if (sortie) ajouterUtf8(*sortie, point);
    return true;
  }

  bool lireHex4(std::uint32_t& valeur) {
    if (fin_ - p_ < 4) return false;
    for (int i = 0; i < 4; ++i, ++p_) {
      const unsigned char c = *p_;
      std::uint32_t chiffre;
      if (c >= '0' && c <= '9') chiffre = c - '0';
      else if (c >= 'a' && c <= 'f') chiffre = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F') chiffre = c - 'A' + 10;
      else return false;
      valeur = valeur * 16 + chiffre;
    }
    return true;
  }

  static void ajouterUtf8(std::string& s, std::uint32_t point) {
    if (point < 0x80) {
      s.push_back(static_cast<char>(point));
    } else if (point < 0x800) {
      s.push_back(static_cast<char>(0xC0 | (point >> 6)));
      s.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    } else if (point < 0x10000) {
      s.push_back(static_cast<char>(0xE0 | (point >> 12)));
      s.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
      s.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    } else {
      s.push_back(static_cast<char>(0xF0 | (point >> 18)));
      s.push_back(static_cast<char>(0x80 | ((point >> 12) & 0x3F)));
      s.push_back(static_cast<char>(0x80 | ((point >> 6) & 0x3F)));
      s.push_back(static_cast<char>(0x80 | (point & 0x3F)));
    }
  }

  // One multi-byte UTF-8 sequence: no overlong forms, no surrogates, nothing above U+10FFFF.
  bool sauterUtf8() {
    assurer(4);  // the longest sequence, or what remains
    const unsigned char c = *p_;
    int suite;
    unsigned char min = 0x80, max = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) suite = 1;
    else if (c == 0xE0) suite = 2, min = 0xA0;
    else if (c >= 0xE1 && c <= 0xEC) suite = 2;
    else if (c == 0xED) suite = 2, max = 0x9F;
    else if (c >= 0xEE && c <= 0xEF) suite = 2;
    else if (c == 0xF0) suite = 3, min = 0x90;
    else if (c >= 0xF1 && c <= 0xF3) suite = 3;
    else if (c == 0xF4) suite = 3, max = 0x8F;
    else return false;
    if (fin_ - p_ <= suite) return false;
    if (p_[1] < min || p_[1] > max) return false;
    for (int i = 2; i <= suite; ++i)
      if (p_[i] < 0x80 || p_[i] > 0xBF) return false;
    p_ += suite + 1;
    return true;
  }

  bool lireChiffres() {
    const unsigned char* debut = p_;
    while (p_ < fin_ && *p_ >= '0' && *p_ <= '9') ++p_;
    return p_ > debut;
  }

  bool lireNombre(Valeur* v) {
    const bool negatif = p_ < fin_ && *p_ == '-';
    if (negatif) ++p_;
    const unsigned char* entier = p_;
    if (p_ < fin_ && *p_ == '0') ++p_;
    else if (!(p_ < fin_ && *p_ >= '1' && *p_ <= '9') || !lireChiffres()) return false;
    const unsigned char* finEntier = p_;
    bool decimal = false;
    if (p_ < fin_ && *p_ == '.') {
      ++p_;
      if (!lireChiffres()) return false;
      decimal = true;
    }
    if (p_ < fin_ && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      if (p_ < fin_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (!lireChiffres()) return false;
      decimal = true;
    }
    if (v) {
      v->type = Valeur::Type::Nombre;
      if (!negatif && !decimal) {
        std::uint64_t n = 0;
        bool deborde = false;
        for (const unsigned char* q = entier; q < finEntier; ++q) {
          const std::uint64_t chiffre = *q - '0';
          if (n > (UINT64_MAX - chiffre) / 10) deborde = true;
          n = n * 10 + chiffre;
        }
        if (!deborde) v->naturel = n;
      }
    }
    return true;
  }

  bool lireMot(std::string_view mot) {
    if (static_cast<std::size_t>(fin_ - p_) < mot.size()) return false;
    if (std::string_view(reinterpret_cast<const char*>(p_), mot.size()) != mot) return false;
    p_ += mot.size();
    return true;
  }

  // A value that is neither an object nor an array.
  bool lireScalaire(Valeur* v) {
    espaces();
    if (p_ == fin_) return false;
    switch (*p_) {
      case '"':
        if (v) v->type = Valeur::Type::Texte;
        return lireTexte(v ? &v->texte : nullptr);
      case 't':
      case 'f':
        if (v) v->type = Valeur::Type::Booleen;
        return lireMot(*p_ == 't' ? "true" : "false");
      case 'n':
        if (v) v->type = Valeur::Type::Nul;
        return lireMot("null");
      default:
        return lireNombre(v);
    }
  }

  bool lireCle(std::string* nom) {
    if (nom) nom->clear();
    return lireTexte(nom) && attendre(':');
  }

  // Checks one value of any depth without keeping it, with an explicit stack instead of recursion.
  bool sauterValeur() {
    std::vector<unsigned char> pile;
    for (;;) {
      espaces();
      if (p_ == fin_) return false;
      const unsigned char c = *p_;
      if (c == '{' || c == '[') {
        ++p_;
        if (voit(c == '{' ? '}' : ']')) {
          ++p_;
        } else {
          pile.push_back(c);
          if (c == '{' && !lireCle(nullptr)) return false;
          continue;
        }
      } else if (!lireScalaire(nullptr)) {
        return false;
      }
      for (;;) {  // a value has ended
        if (pile.empty()) return true;
        espaces();
        if (p_ == fin_) return false;
        if (*p_ == ',') {
          ++p_;
          if (pile.back() == '{' && !lireCle(nullptr)) return false;
          break;
        }
        if (*p_ != (pile.back() == '{' ? '}' : ']')) return false;
        ++p_;
        pile.pop_back();
      }
    }
  }

  bool lireValeur(Valeur& v, int profondeur, Filtre garder) {
    espaces();
    if (p_ == fin_) return false;
    if (*p_ == '[') {
      v.type = Valeur::Type::Tableau;
      return sauterValeur();
    }
    if (*p_ != '{') return lireScalaire(&v);
    ++p_;
    v.type = Valeur::Type::Objet;
    if (voit('}')) {
      ++p_;
      return true;
    }
    std::string nom;
    for (;;) {
      if (!lireCle(&nom)) return false;
      if (profondeur < profondeurGardeeMaximale && garder(nom, profondeur)) {
        Valeur enfant;
        if (!lireValeur(enfant, profondeur + 1, garder)) return false;
        auto it = std::find_if(v.membres.begin(), v.membres.end(),
                               [&](const Membre& m) { return m.nom == nom; });
        if (it != v.membres.end()) it->repete = true;
        else v.membres.push_back({nom, std::move(enfant), false});
      } else if (!sauterValeur()) {
        return false;
      }
      if (voit(',')) {
        ++p_;
        continue;
      }
      return attendre('}');
    }
  }

  bool lireJson(nlohmann::json& v, std::size_t profondeur, std::size_t profondeurMaximale) {
    espaces();
    if (p_ == fin_) return false;
    switch (*p_) {
      case '{': {
        if (profondeur >= profondeurMaximale) return false;
        ++p_;
        v = nlohmann::json::object();
        auto& objet = v.get_ref<nlohmann::json::object_t&>();
        if (voit('}')) return attendre('}');
        std::string nom;
        for (;;) {
          if (!lireCle(&nom)) return false;
          nlohmann::json& enfant = objet[nom];
          enfant = nullptr;  // a repeated name: the later value replaces the earlier one
          if (!lireJson(enfant, profondeur + 1, profondeurMaximale)) return false;
          if (voit(',')) {
            ++p_;
            continue;
          }
          return attendre('}');
        }
      }
      case '[': {
        if (profondeur >= profondeurMaximale) return false;
        ++p_;
        v = nlohmann::json::array();
        auto& tableau = v.get_ref<nlohmann::json::array_t&>();
        if (voit(']')) return attendre(']');
        for (;;) {
          tableau.emplace_back();
          if (!lireJson(tableau.back(), profondeur + 1, profondeurMaximale)) return false;
          if (voit(',')) {
            ++p_;
            continue;
          }
          return attendre(']');
        }
      }
      case '"': {
        std::string texte;
        if (!lireTexte(&texte)) return false;
        v = std::move(texte);
        return true;
      }
      case 't': v = true; return lireMot("true");
      case 'f': v = false; return lireMot("false");
      case 'n': v = nullptr; return lireMot("null");
      default: return lireNombreJson(v);
    }
  }

  // As the general-purpose parser types them: a natural that fits 64 bits unsigned, a negative
  // integer that fits 64 bits signed, anything else a finite double.
  bool lireNombreJson(nlohmann::json& v) {
    const unsigned char* debut = p_;
    Valeur lu;
    if (!lireNombre(&lu)) return false;
    const char* d = reinterpret_cast<const char*>(debut);
    const char* f = reinterpret_cast<const char*>(p_);
    const std::string_view texte(d, f - d);
    if (texte.find_first_of(".eE") == std::string_view::npos) {
      if (lu.naturel) {
        v = static_cast<std::uint64_t>(*lu.naturel);
        return true;
      }
      std::int64_t entier = 0;
      if (texte.front() == '-' && std::from_chars(d, f, entier).ec == std::errc()) {
        v = entier;
        return true;
      }
    }
    double reel = 0;
    const auto [fin, erreur] = std::from_chars(d, f, reel);
    if (erreur == std::errc::result_out_of_range) {
      // Too small is zero, as strtod reads it; too large is refused, as the other parser does.
      const auto exposant = texte.find_first_of("eE");
      if (exposant == std::string_view::npos || exposant + 1 >= texte.size() || texte[exposant + 1] != '-') return false;
      reel = texte.front() == '-' ? -0.0 : 0.0;
    } else if (erreur != std::errc() || fin != f || !std::isfinite(reel)) {
      return false;
    }
    v = reel;
    return true;
  }

 private:
  const unsigned char* debut_;
  const unsigned char* p_;
  const unsigned char* fin_;
  const unsigned char* finReelle_;
  const std::atomic<std::size_t>* disponibles_ = nullptr;
  std::optional<std::string_view> nonVerifiee_;
};

}  // namespace

const Membre* Valeur::membre(std::string_view nom) const {
  for (const auto& m : membres)
    if (m.nom == nom) return &m;
  return nullptr;
}

std::optional<Valeur> analyser(std::string_view texte, Filtre garder) {
  Analyseur a(texte);
  Valeur v;
  if (!a.lireValeur(v, 0, garder) || !a.fini()) return std::nullopt;
  return v;
}

std::optional<nlohmann::json> analyserValeur(std::string_view texte, std::size_t profondeurMaximale) {
  Analyseur a(texte);
  nlohmann::json v;
  if (!a.lireJson(v, 0, profondeurMaximale) || !a.fini()) return std::nullopt;
  return v;
}

bool estCarteCanonique(std::string_view texte) {
  Analyseur a(texte);
  return a.lireCarteCanonique();
}

bool estCarteCanonique(std::string_view texte, const std::atomic<std::size_t>& disponibles) {
  Analyseur a(texte, disponibles);
  return a.lireCarteCanonique();
}

std::optional<Membres> analyserMembres(std::string_view texte, std::size_t profondeurMaximale) {
  Analyseur a(texte);
  Membres membres;
  if (!a.lireMembres(membres, profondeurMaximale) || !a.fini()) return std::nullopt;
  return membres;
}

std::optional<std::pair<Membres, std::optional<Membres>>> analyserMembres(std::string_view texte,
                                                                           std::size_t profondeurMaximale,
                                                                           std::string_view nomInterieur) {
  Analyseur a(texte);
  std::pair<Membres, std::optional<Membres>> lus;
  if (!a.lireMembres(lus.first, profondeurMaximale, nomInterieur, &lus.second) || !a.fini()) return std::nullopt;
  return lus;
}

std::optional<std::pair<Membres, std::optional<Membres>>> analyserMembres(std::string_view texte,
                                                                           std::size_t profondeurMaximale,
                                                                           std::string_view nomInterieur,
                                                                           std::string_view nomNonVerifie,
                                                                           std::optional<std::string_view>& nonVerifiee) {
  Analyseur a(texte);
  std::pair<Membres, std::optional<Membres>> lus;
  const bool lu = a.lireMembres(lus.first, profondeurMaximale, nomInterieur, &lus.second, nomNonVerifie) && a.fini();
  nonVerifiee = a.nonVerifiee();
  if (!lu) return std::nullopt;
  return lus;
}

std::optional<nlohmann::json> analyserObjetDeTextes(std::string_view texte) {
  Analyseur a(texte);
  nlohmann::json resultat = nlohmann::json::object();
  auto& objet = resultat.get_ref<nlohmann::json::object_t&>();
  if (!a.attendre('{')) return std::nullopt;
  if (a.voit('}')) {
    a.attendre('}');
  } else {
    std::string cle, valeur;
    for (;;) {
      if (!a.lireCle(&cle)) return std::nullopt;
      valeur.clear();
      if (!a.voit('"') || !a.lireTexte(&valeur)) return std::nullopt;
      objet.insert_or_assign(cle, nlohmann::json(std::move(valeur)));
      valeur = std::string();
      if (a.voit(',')) {
        a.attendre(',');
        continue;
      }
      if (!a.attendre('}')) return std::nullopt;
      break;
    }
  }
  if (!a.fini()) return std::nullopt;
  return resultat;
}

}  // namespace orvel::coffre::lecture_json
