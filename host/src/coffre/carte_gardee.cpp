#include "coffre/carte_gardee.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include <sodium.h>

#include "base/utf8.hpp"
#include "coffre/lecture_json.hpp"

namespace orvel::coffre {

namespace {

std::string nouveauJeton() {
  unsigned char octets[16];
  randombytes_buf(octets, sizeof octets);
  char hex[2 * sizeof octets + 1];
  sodium_bin2hex(hex, sizeof hex, octets, sizeof octets);
  return hex;
}

// Swapped out, so that the allocator wipes the memory as it goes.
void effacerTexte(TexteSecret& t) { TexteSecret().swap(t); }

constexpr std::uint64_t un = 0x0101010101010101ull, haut = 0x8080808080808080ull, bas7 = 0x7F7F7F7F7F7F7F7Full;

// The high bit of each byte equal to `c`, exactly: no borrow runs from one byte into the next.
constexpr std::uint64_t egaux(std::uint64_t w, unsigned char c) {
  const std::uint64_t x = w ^ (un * c);
  return ~(((x & bas7) + bas7) | x) & haut;
}

constexpr int compter(std::uint64_t hauts) { return static_cast<int>(((hauts >> 7) * un) >> 56); }

// The first eight bytes of a canonical string's content, `p` at a character and at least eight
// bytes left: their UTF-16 units when they hold no closing quotation mark, end at a character's
// end and hold only two-byte escapes; -1 otherwise, for the caller to read them one character at
// a time. An escape begun by the eighth byte is taken whole, `octets` then 9. The long texts,
// JSON within JSON, are mostly such words: an escaped quotation mark every few bytes.
int unitesDuMot(const char* p, std::size_t reste, std::size_t& octets) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  const std::uint64_t barres = egaux(w, '\\');
  const std::uint64_t apresBarre = barres << 8;
  constexpr std::uint64_t dernier = 0x80ull << 56;
  if (w & dernier) return -1;                            // a character goes on
  if (apresBarre & (barres | egaux(w, 'u'))) return -1;  // an escaped reverse solidus, a \u escape
  if (egaux(w, '"') & ~apresBarre) return -1;           // the closing quotation mark
  if (~(((w & bas7) + un * (0x80 - 0x20)) | w) & haut) return -1;  // a raw control character
  octets = 8;
  int unites = 8;
  if (barres & dernier) {
    if (reste < 9 || p[8] == 'u') return -1;
    octets = 9;
    unites = 9;
  }
  const std::uint64_t suites = w & ~(w << 1) & haut;                  // 10xxxxxx
  const std::uint64_t quatre = w & (w << 1) & (w << 2) & (w << 3) & haut;  // 11110xxx: a pair
  return unites - compter(suites) + compter(quatre) - compter(barres);
}

// The end of the string literal opening at `debut` (its closing quotation mark), in a text known
// to be canonical.
std::optional<std::size_t> finLitteral(std::string_view t, std::size_t debut) {
  if (debut >= t.size() || t[debut] != '"') return std::nullopt;
  std::size_t i = debut + 1;
  while (i < t.size()) {
    std::size_t octets;
    if (i + 8 <= t.size() && unitesDuMot(t.data() + i, t.size() - i, octets) >= 0) {
      i += octets;
      continue;
    }
    i += lecture_json::segmentSimple(t.data() + i, t.size() - i, false);
    if (i >= t.size()) break;
    if (t[i] == '"') return i;
    if (t[i] != '\\') return std::nullopt;  // a raw control character
    i += t.substr(i + 1, 1) == "u" ? 6 : 2;
  }
  return std::nullopt;
}

// A JSON string's content (no quotation marks) escaped as the canonical form does.
void ajouterContenu(TexteSecret& sortie, std::string_view texte) {
  TexteSecret litteral;
  litteral.reserve(texte.size() + 2);
  lecture_json::ecrireTexte(litteral, texte);
  sortie.append(litteral, 1, litteral.size() - 2);
}

enum class Nature { Remplacee, Retiree, Epissee };
struct Changement {
  std::string_view cle;
  Nature nature;
  std::size_t indice;
};

}  // namespace

std::optional<std::size_t> avancerUnites(std::string_view contenu, std::size_t depuis, std::size_t unites) {
  const std::size_t n = contenu.size();
  std::size_t p = depuis;
  while (unites > 0) {
    if (p + 8 <= n) {
      std::size_t octets;
      const int u = unitesDuMot(contenu.data() + p, n - p, octets);
      if (u >= 0 && static_cast<std::size_t>(u) <= unites) {
        p += octets;
        unites -= static_cast<std::size_t>(u);
        continue;
      }
    }
    if (p >= n) return std::nullopt;
    const auto c = static_cast<unsigned char>(contenu[p]);
    if (c == '\\') p += p + 1 < n && contenu[p + 1] == 'u' ? 6 : 2;
    else if (c < 0x80) p += 1;
    else if (c < 0xE0) p += 2;
    else if (c < 0xF0) p += 3;
    else {
      if (unites == 1) return std::nullopt;  // between the halves of a pair
      p += 4;
      --unites;
    }
    --unites;
  }
  if (p > n) return std::nullopt;
  return p;
}

void CarteGardee::garder(std::string_view texte) {
  // The same map keeps its token: reading back what was just saved leaves the page's base good.
  if (!jeton_.empty() && std::string_view(texte_) == texte) return;
  texte_.assign(texte.data(), texte.size());
  entrees_.clear();
  indexe_ = false;
  jeton_ = nouveauJeton();
}

void CarteGardee::oublier() {
  effacerTexte(texte_);
  effacerTexte(brouillon_);
  // The keys are entry names: wiped too.
  for (auto* liste : {&entrees_, &entreesBrouillon_}) {
    for (Entree& e : *liste) effacer(e.cle.data(), e.cle.size());
    liste->clear();
  }
  indexe_ = false;
  jeton_.clear();
}

bool CarteGardee::indexer() {
  entrees_.clear();
  const std::string_view t = texte_;
  if (t.size() < 2 || t.front() != '{' || t.back() != '}') return false;
  std::size_t i = 1;
  while (i < t.size() - 1) {
    Entree e;
    e.debut = i;
    auto finCle = finLitteral(t, i);
    if (!finCle || *finCle + 2 >= t.size() || t[*finCle + 1] != ':') return false;
    const std::string_view litteral = t.substr(i, *finCle + 1 - i);
    if (litteral.find('\\') == std::string_view::npos) e.cle.assign(litteral.substr(1, litteral.size() - 2));
    else {
      auto lu = lecture_json::analyserValeur(litteral, 1);
      if (!lu || !lu->is_string()) return false;
      e.cle = lu->get<std::string>();
    }
    auto finValeur = finLitteral(t, *finCle + 2);
    if (!finValeur) return false;
    e.valeur = *finCle + 3;
    e.fin = *finValeur;
    entrees_.push_back(std::move(e));
    i = *finValeur + 1;
    if (t[i] == ',') ++i;
    else if (i != t.size() - 1) return false;
  }
  indexe_ = true;
  return true;
}

Resultat<std::string_view> CarteGardee::appliquer(const Modification& m) {
  if (jeton_.empty()) return Erreur::BasePerimee;
  if (!indexe_ && !indexer()) return Erreur::BasePerimee;

  std::vector<Changement> changements;
  changements.reserve(m.remplacees.size() + m.retirees.size() + m.epissures.size());
  std::size_t ajout = 0;
  for (std::size_t k = 0; k < m.remplacees.size(); ++k) {
    const auto& [cle, valeur] = m.remplacees[k];
    if (!utf8::valide(cle) || !utf8::valide(valeur)) return Erreur::ModificationInvalide;
    changements.push_back({cle, Nature::Remplacee, k});
    ajout += cle.size() + valeur.size() + 8;
  }
  for (std::size_t k = 0; k < m.retirees.size(); ++k) changements.push_back({m.retirees[k], Nature::Retiree, k});
  for (std::size_t k = 0; k < m.epissures.size(); ++k) {
    if (!utf8::valide(m.epissures[k].texte)) return Erreur::ModificationInvalide;
    changements.push_back({m.epissures[k].cle, Nature::Epissee, k});
    ajout += m.epissures[k].texte.size();
  }
  std::sort(changements.begin(), changements.end(), [](const auto& a, const auto& b) { return a.cle < b.cle; });
  for (std::size_t k = 1; k < changements.size(); ++k)
    if (changements[k].cle == changements[k - 1].cle) return Erreur::ModificationInvalide;

  const std::string_view t = texte_;
  TexteSecret& sortie = brouillon_;
  sortie.clear();
  // An escaped middle is at most six bytes per byte; the common case, a short one, fits here.
  sortie.reserve(t.size() + ajout + ajout / 4 + 16);
  entreesBrouillon_.clear();
  entreesBrouillon_.reserve(entrees_.size() + m.remplacees.size());

  auto ouvrirEntree = [&](std::string cle) {
    if (!entreesBrouillon_.empty()) sortie.push_back(',');
    Entree e;
    e.cle = std::move(cle);
    e.debut = sortie.size();
    entreesBrouillon_.push_back(std::move(e));
  };
  // The key's literal copied from the kept text, for a key it holds.
  auto cleGardee = [&](const Entree& ancienne) {
    ouvrirEntree(ancienne.cle);
    sortie.append(t.substr(ancienne.debut, ancienne.valeur - ancienne.debut));
    entreesBrouillon_.back().valeur = sortie.size();
  };
  auto fermerEntree = [&] {
    entreesBrouillon_.back().fin = sortie.size();
    sortie.push_back('"');
  };

  sortie.push_back('{');
  std::size_t i = 0, j = 0;
  while (i < entrees_.size() || j < changements.size()) {
    const Entree* ancienne = i < entrees_.size() ? &entrees_[i] : nullptr;
    const Changement* c = j < changements.size() ? &changements[j] : nullptr;
    if (ancienne && (!c || std::string_view(ancienne->cle) < c->cle)) {
      // Unchanged: key and value copied as they are.
      ouvrirEntree(ancienne->cle);
      sortie.append(t.substr(ancienne->debut, ancienne->fin - ancienne->debut));
      entreesBrouillon_.back().valeur = sortie.size() - (ancienne->fin - ancienne->valeur);
      fermerEntree();
      ++i;
      continue;
    }
    const bool existe = ancienne && std::string_view(ancienne->cle) == c->cle;
    switch (c->nature) {
      case Nature::Retiree:
        if (!existe) return Erreur::ModificationInvalide;
        break;
      case Nature::Remplacee: {
        const std::string& valeur = m.remplacees[c->indice].second;
        if (existe) cleGardee(*ancienne);
        else {
          ouvrirEntree(std::string(c->cle));
          lecture_json::ecrireTexte(sortie, c->cle);
          sortie.append(":\"");
          entreesBrouillon_.back().valeur = sortie.size();
        }
        ajouterContenu(sortie, valeur);
        fermerEntree();
        break;
      }
      case Nature::Epissee: {
        if (!existe) return Erreur::ModificationInvalide;
        const Epissure& e = m.epissures[c->indice];
        const std::string_view contenu = t.substr(ancienne->valeur, ancienne->fin - ancienne->valeur);
        const auto debut = avancerUnites(contenu, 0, e.debut);
        if (!debut) return Erreur::ModificationInvalide;
        const auto fin = avancerUnites(contenu, *debut, e.longueur);
        if (!fin) return Erreur::ModificationInvalide;
        cleGardee(*ancienne);
        sortie.append(contenu.substr(0, *debut));
        ajouterContenu(sortie, e.texte);
        sortie.append(contenu.substr(*fin));
        fermerEntree();
        break;
      }
    }
    if (existe) ++i;
    ++j;
  }
  sortie.push_back('}');
  return std::string_view(sortie);
}

void CarteGardee::adopter() {
  texte_.swap(brouillon_);
  entrees_.swap(entreesBrouillon_);
  indexe_ = true;
  jeton_ = nouveauJeton();
}

}  // namespace orvel::coffre
