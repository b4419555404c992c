#include "coffre/scellement.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <system_error>
#include <thread>

#include <glib.h>
#include <sodium.h>

#include "coffre/argon2id.hpp"
#include "coffre/base64.hpp"
#include "coffre/lecture_json.hpp"

namespace orvel::coffre {

namespace {

constexpr std::size_t tailleSel = 16;
constexpr std::size_t tailleNonce = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;  // 24
constexpr std::size_t tailleTag = crypto_aead_xchacha20poly1305_ietf_ABYTES;       // 16
constexpr std::string_view alphabetCrockford = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
constexpr std::size_t longueurCodeSecours = 20;

static_assert(crypto_aead_xchacha20poly1305_ietf_KEYBYTES == CleSecrete::taille);

template <std::size_t N>
std::array<unsigned char, N> aleatoires() {
  std::array<unsigned char, N> octets;
  randombytes_buf(octets.data(), N);
  return octets;
}

// Crockford's reading of a recovery code, once upper-cased.
char lectureCrockford(char c) {
  if (c == 'I' || c == 'L') return '1';
  if (c == 'O') return '0';
  return c;
}

// The Unicode White_Space characters.
bool espaceBlanc(gunichar c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

bool initialiser() {
  static const bool pret = sodium_init() >= 0;
  return pret;
}

}  // namespace

std::span<const unsigned char> octetsDe(std::string_view texte) {
  return {reinterpret_cast<const unsigned char*>(texte.data()), texte.size()};
}

bool motDePasseAcceptable(std::string_view motDePasse) {
  std::size_t caracteres = 0;
  for (unsigned char c : motDePasse)
    if ((c & 0xC0) != 0x80) ++caracteres;  // every byte that starts a UTF-8 sequence
  return caracteres >= longueurMinimaleMotDePasse;
}

TexteSecret normaliserCodeSecours(std::string_view code) {
  TexteSecret resultat;
  resultat.reserve(code.size());
  const char* p = code.data();
  const char* fin = p + code.size();
  while (p < fin) {
    const auto octet = static_cast<unsigned char>(*p);
    if (octet < 0x80) {  // ASCII by hand: its upper case must not depend on the locale (Turkish i)
      ++p;
      if (espaceBlanc(octet) || octet == '-') continue;
      const char c = (octet >= 'a' && octet <= 'z') ? static_cast<char>(octet - 'a' + 'A') : static_cast<char>(octet);
      resultat.push_back(lectureCrockford(c));
      continue;
    }
    const gunichar c = g_utf8_get_char_validated(p, fin - p);
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) {
      resultat.push_back(*p++);  // not UTF-8: kept as is, it opens nothing
      continue;
    }
    const char* suivant = g_utf8_next_char(p);
    if (!espaceBlanc(c)) {
      // One character at a time, so that no locale-dependent context applies; the full mapping
      // may give several characters (ß → SS).
      gchar* majuscules = g_utf8_strup(p, suivant - p);
      for (const gchar* q = majuscules; *q; ++q) resultat.push_back(lectureCrockford(*q));
      effacer(majuscules, std::char_traits<char>::length(majuscules));
      g_free(majuscules);
    }
    p = suivant;
  }
  return resultat;
}

Resultat<NouveauxAcces> creerAcces(std::string_view motDePasse) {
  if (!motDePasseAcceptable(motDePasse)) return Erreur::MotDePasseTropCourt;
  if (!initialiser()) return Erreur::Interne;
  auto cle = CleSecrete::aleatoire();
  if (!cle) return cle.erreur();

  auto tirage = aleatoires<longueurCodeSecours>();
  std::string code;
  for (std::size_t i = 0; i < tirage.size(); ++i) {
    if (i > 0 && i % 5 == 0) code.push_back('-');
    code.push_back(alphabetCrockford[tirage[i] & 31]);  // 256 is a multiple of 32: no bias
  }
  effacer(tirage.data(), tirage.size());

  auto motDePasseScelle = scellerCle(cle.valeur(), octetsDe(motDePasse), etiquettes::motDePasse, parametresEcrits);
  if (!motDePasseScelle) return motDePasseScelle.erreur();
  const TexteSecret secret = normaliserCodeSecours(code);
  auto secoursScelle = scellerCle(cle.valeur(), octetsDe(secret), etiquettes::secours, parametresEcrits);
  if (!secoursScelle) return secoursScelle.erreur();
  return NouveauxAcces{parametresEcrits, std::move(motDePasseScelle).valeur(),
                       std::move(secoursScelle).valeur(), std::move(cle).valeur(), std::move(code)};
}

Resultat<CleScellee> scellerCle(const CleSecrete& cle, std::span<const unsigned char> secret,
                                std::string_view etiquette, const ParametresDerivation& parametres) {
  if (!initialiser()) return Erreur::Interne;
  const auto sel = aleatoires<tailleSel>();
  const auto nonce = aleatoires<tailleNonce>();
  auto cleDeChiffrement = argon2id::deriver(secret, sel, parametres);
  if (!cleDeChiffrement) return Erreur::Interne;
  std::array<unsigned char, CleSecrete::taille + tailleTag> scellee;
  unsigned long long longueur = 0;
  if (crypto_aead_xchacha20poly1305_ietf_encrypt(
          scellee.data(), &longueur, cle.data(), CleSecrete::taille, octetsDe(etiquette).data(),
          etiquette.size(), nullptr, nonce.data(), cleDeChiffrement.valeur().data()) != 0)
    return Erreur::Interne;
  return CleScellee{base64::encoder(sel), base64::encoder(nonce), base64::encoder(scellee)};
}

Resultat<CleSecrete> ouvrirCle(const CleScellee& scellee, std::span<const unsigned char> secret,
                               std::string_view etiquette, const ParametresDerivation& parametres) {
  if (!initialiser()) return Erreur::Interne;
  const auto sel = base64::decoder(scellee.sel);
  if (!sel) return Erreur::FichierIllisible;
  const auto nonce = base64::decoder(scellee.nonce);
  if (!nonce || nonce->size() != tailleNonce) return Erreur::FichierIllisible;
  const auto chiffre = base64::decoder(scellee.cle);
  if (!chiffre) return Erreur::FichierIllisible;

  auto cleDeChiffrement = argon2id::deriver(secret, *sel, parametres);
  if (!cleDeChiffrement) return cleDeChiffrement.erreur();
  if (chiffre->size() < tailleTag) return Erreur::AccesRefuse;  // nothing there can authenticate

  auto cle = CleSecrete::allouer();
  if (!cle) return cle.erreur();
  const std::size_t taillePlain = chiffre->size() - tailleTag;
  // A key of the wrong length is decrypted aside, only to tell a wrong secret from a bad file.
  OctetsSecrets autreTaille(taillePlain == CleSecrete::taille ? 0 : taillePlain);
  unsigned char* sortie = taillePlain == CleSecrete::taille ? cle.valeur().data() : autreTaille.data();
  unsigned long long longueur = 0;
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(sortie, &longueur, nullptr, chiffre->data(), chiffre->size(),
                                                 octetsDe(etiquette).data(), etiquette.size(), nonce->data(),
                                                 cleDeChiffrement.valeur().data()) != 0)
    return Erreur::AccesRefuse;
  if (taillePlain != CleSecrete::taille) return Erreur::FichierIllisible;
  return cle;
}

Resultat<ContenuChiffre> chiffrerContenu(const nlohmann::json& entrees, const CleSecrete& cle) {
  if (!initialiser()) return Erreur::Interne;
  // Encrypted in place: the plain map's buffer, with room for the tag, becomes the sealed bytes.
  auto plain = format::serialiserEntrees(entrees, tailleTag);
  if (!plain) return plain.erreur();
  ContenuChiffre c{aleatoires<tailleNonce>(), std::move(plain).valeur()};
  const std::size_t taille = c.donnees.size();
  c.donnees.resize(taille + tailleTag);
  auto* octets = reinterpret_cast<unsigned char*>(c.donnees.data());
  if (crypto_aead_xchacha20poly1305_ietf_encrypt(octets, nullptr, octets, taille, octetsDe(etiquettes::contenu).data(),
                                                 etiquettes::contenu.size(), nullptr, c.nonce.data(), cle.data()) != 0)
    return Erreur::Interne;
  return c;
}

std::array<unsigned char, 24> nonceAleatoire() { return aleatoires<tailleNonce>(); }

bool chiffrerContenuVers(unsigned char* sortie, std::span<const unsigned char> clair,
                         const std::array<unsigned char, 24>& nonce, const CleSecrete& cle) {
  static_assert(tailleTagContenu == tailleTag && sizeof nonce == tailleNonce);
  return initialiser() &&
         crypto_aead_xchacha20poly1305_ietf_encrypt(sortie, nullptr, clair.data(), clair.size(),
                                                    octetsDe(etiquettes::contenu).data(), etiquettes::contenu.size(),
                                                    nullptr, nonce.data(), cle.data()) == 0;
}

FluxContenu::FluxContenu(const unsigned char* nonce, const CleSecrete& cle) {
  // HChaCha20 gives the subkey; ChaCha20-IETF under it with the nonce's last 8 bytes gives the
  // one-time key (block 0) and the key stream (from block 1).
  initialiser();
  crypto_core_hchacha20(sousCle_.data(), nonce, cle.data(), nullptr);
  std::copy_n(nonce + 16, 8, nonceCourt_.data() + 4);
  std::array<unsigned char, 64> bloc0{};
  crypto_stream_chacha20_ietf(bloc0.data(), bloc0.size(), nonceCourt_.data(), sousCle_.data());
  crypto_onetimeauth_poly1305_init(&etat_, bloc0.data());
  sodium_memzero(bloc0.data(), bloc0.size());
  const auto associees = octetsDe(etiquettes::contenu);
  crypto_onetimeauth_poly1305_update(&etat_, associees.data(), associees.size());
  static constexpr unsigned char zeros[16] = {};
  crypto_onetimeauth_poly1305_update(&etat_, zeros, (0x10 - associees.size()) & 0xf);
}

FluxContenu::~FluxContenu() {
  sodium_memzero(sousCle_.data(), sousCle_.size());
  sodium_memzero(&etat_, sizeof etat_);
}

void FluxContenu::xorer(unsigned char* sortie, const unsigned char* entree, std::size_t n, std::size_t position) {
  crypto_stream_chacha20_ietf_xor_ic(sortie, entree, n, nonceCourt_.data(),
                                     static_cast<std::uint32_t>(1 + position / 64), sousCle_.data());
}

void FluxContenu::authentifier(const unsigned char* chiffres, std::size_t n) {
  crypto_onetimeauth_poly1305_update(&etat_, chiffres, n);
}

void FluxContenu::terminer(std::size_t tailleChiffree, unsigned char* tag) {
  static constexpr unsigned char zeros[16] = {};
  crypto_onetimeauth_poly1305_update(&etat_, zeros, (0x10 - tailleChiffree) & 0xf);
  unsigned char longueurs[16];
  const std::uint64_t a = etiquettes::contenu.size(), c = tailleChiffree;
  for (int i = 0; i < 8; ++i) {
    longueurs[i] = static_cast<unsigned char>(a >> (8 * i));
    longueurs[8 + i] = static_cast<unsigned char>(c >> (8 * i));
  }
  crypto_onetimeauth_poly1305_update(&etat_, longueurs, sizeof longueurs);
  crypto_onetimeauth_poly1305_final(&etat_, tag);
}

ScellementParMorceaux::ScellementParMorceaux(std::span<const unsigned char> clair,
                                             const std::array<unsigned char, 24>& nonce, const CleSecrete& cle)
    : clair_(clair), flux_(nonce.data(), cle) {}

void ScellementParMorceaux::sceller(unsigned char* sortie, std::size_t debut, std::size_t n) {
  const std::size_t tailleChiffree = clair_.size();
  const std::size_t chiffres = debut < tailleChiffree ? std::min(n, tailleChiffree - debut) : 0;
  if (chiffres > 0) {
    flux_.xorer(sortie, clair_.data() + debut, chiffres, debut);
    flux_.authentifier(sortie, chiffres);
  }
  if (chiffres < n && !tagCalcule_) {
    // The encrypted bytes are done: the tag follows them.
    tagCalcule_ = true;
    flux_.terminer(tailleChiffree, tag_.data());
  }
  for (std::size_t i = chiffres; i < n; ++i) sortie[i] = tag_[debut + i - tailleChiffree];
}

Resultat<ContenuScelle> scellerContenu(const nlohmann::json& entrees, const CleSecrete& cle) {
  auto c = chiffrerContenu(entrees, cle);
  if (!c) return c.erreur();
  return ContenuScelle{base64::encoder(c.valeur().nonce), base64::encoder(c.valeur().octets())};
}

Resultat<nlohmann::json> ouvrirContenu(const ContenuScelle& contenu, const CleSecrete& cle) {
  if (!initialiser()) return Erreur::Interne;
  const auto nonce = base64::decoder(contenu.nonce);
  if (!nonce || nonce->size() != tailleNonce) return Erreur::FichierIllisible;
  // Decoded, then decrypted in place: once decrypted, the buffer holds the plain map and is wiped.
  TamponSecret tampon(base64::tailleDecodeeMaximale(contenu.donnees.size()));
  const auto taille = base64::decoderDans(contenu.donnees, tampon.data());
  if (!taille || *taille < tailleTag) return Erreur::FichierIllisible;
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(tampon.data(), nullptr, nullptr, tampon.data(), *taille,
                                                 octetsDe(etiquettes::contenu).data(), etiquettes::contenu.size(),
                                                 nonce->data(), cle.data()) != 0)
    return Erreur::FichierIllisible;
  auto entrees = format::analyserEntrees(
      std::string_view(reinterpret_cast<const char*>(tampon.data()), *taille - tailleTag));
  if (!entrees) return Erreur::FichierIllisible;
  return std::move(*entrees);
}

namespace {

// Decoded bytes per piece of the pipeline: a whole number of Base64 groups and of ChaCha20 blocks
// (192 KiB from 256 KiB of text), small enough to stay in the cache between its steps.
constexpr std::size_t octetsParMorceau = 3 * 64 * 1024;
static_assert(octetsParMorceau % 3 == 0 && octetsParMorceau % 64 == 0);

// XChaCha20-Poly1305 opened as crypto_aead_xchacha20poly1305_ietf_decrypt opens it, but a piece at
// a time straight from the Base64 text: each piece is decoded, added to the tag and decrypted into
// `clair`, then `disponibles` raised for the reader of the plain text on the other thread
// (lecture_json::abandon when the text does not decode). True when the tag authenticates.
class Ouverture {
 public:
  Ouverture(std::string_view base64, std::size_t tailleScellee, const unsigned char* nonce, const CleSecrete& cle)
      : base64_(base64),
        tailleChiffree_(tailleScellee - tailleTag),
        scelle_(new unsigned char[octetsParMorceau + 8]),
        flux_(nonce, cle) {}

  // The text is awaited as `lus` (see LectureEnCours) rises, when it is still being read.
  void attendreLecture(const std::atomic<std::size_t>& lus, std::size_t debut) {
    lus_ = &lus;
    debutLu_ = debut;
  }

  bool ouvrir(unsigned char* clair, std::atomic<std::size_t>& disponibles) {
    std::size_t fait = 0;  // sealed bytes decoded so far
    unsigned char tag[tailleTag];
    for (std::size_t texte = 0; texte < base64_.size();) {
      const std::size_t longueur = std::min(base64_.size() - texte, octetsParMorceau / 3 * 4);
      const bool dernier = texte + longueur == base64_.size();
      if (!lu(texte + longueur)) return abandonner(disponibles);
      const auto n = base64::decoderDans(base64_.substr(texte, longueur), scelle_.get());
      // Padding only at the very end: elsewhere a piece must give its full three bytes a group.
      if (!n || (!dernier && *n != longueur / 4 * 3)) return abandonner(disponibles);
      if (fait + *n > tailleChiffree_ + tailleTag) return abandonner(disponibles);
      // The piece's share of the encrypted bytes, then of the tag.
      const std::size_t chiffres = fait < tailleChiffree_ ? std::min(*n, tailleChiffree_ - fait) : 0;
      flux_.authentifier(scelle_.get(), chiffres);
      flux_.xorer(clair + fait, scelle_.get(), chiffres, fait);
      for (std::size_t i = chiffres; i < *n; ++i) tag[fait + i - tailleChiffree_] = scelle_[i];
      fait += *n;
      texte += longueur;
      disponibles.store(std::min(fait, tailleChiffree_), std::memory_order_release);
      disponibles.notify_all();
    }
    // Fewer bytes than the text's length promised: no tag, and the reader must not wait for them.
    if (fait != tailleChiffree_ + tailleTag) return abandonner(disponibles);
    unsigned char calcule[tailleTag];
    flux_.terminer(tailleChiffree_, calcule);
    return crypto_verify_16(calcule, tag) == 0;
  }

 private:
  // The text's first `n` bytes are there: false when their read failed.
  bool lu(std::size_t n) const {
    if (!lus_) return true;
    for (std::size_t v = lus_->load(std::memory_order_acquire);; v = lus_->load(std::memory_order_acquire)) {
      if (v == lecture_json::abandon) return false;
      if (v >= debutLu_ + n) return true;
      lus_->wait(v, std::memory_order_acquire);
    }
  }

  static bool abandonner(std::atomic<std::size_t>& disponibles) {
    disponibles.store(lecture_json::abandon, std::memory_order_release);
    disponibles.notify_all();
    return false;
  }

  std::string_view base64_;
  std::size_t tailleChiffree_;
  std::unique_ptr<unsigned char[]> scelle_;  // one piece of sealed bytes (public), with room for the decoder's last store
  FluxContenu flux_;
  const std::atomic<std::size_t>* lus_ = nullptr;
  std::size_t debutLu_ = 0;
};

// The sealed bytes' number the Base64 text stands for, or nothing when its length cannot be Base64.
std::optional<std::size_t> tailleDecodee(std::string_view texte) {
  if (texte.size() % 4 != 0) return std::nullopt;
  std::size_t taille = base64::tailleDecodeeMaximale(texte.size());
  if (texte.ends_with("==")) taille -= 2;
  else if (texte.ends_with('=')) taille -= 1;
  return taille;
}

Resultat<std::string> ouvrirEnTexte(std::string_view nonceTexte, std::string_view donnees, const CleSecrete& cle,
                                    Marges marges, LectureEnCours* lecture);

}  // namespace

Resultat<std::string> ouvrirContenuEnTexte(const ContenuScelle& contenu, const CleSecrete& cle, Marges marges) {
  return ouvrirContenuEnTexte(contenu.nonce, contenu.donnees, cle, marges);
}

Resultat<std::string> ouvrirContenuEnTexte(std::string_view nonceTexte, std::string_view donnees, const CleSecrete& cle,
                                           Marges marges) {
  return ouvrirEnTexte(nonceTexte, donnees, cle, marges, nullptr);
}

Resultat<std::string> ouvrirContenuEnTexte(std::string_view nonce, std::string_view donnees, const CleSecrete& cle,
                                           Marges marges, LectureEnCours& lecture) {
  return ouvrirEnTexte(nonce, donnees, cle, marges, &lecture);
}

namespace {

Resultat<std::string> ouvrirEnTexte(std::string_view nonceTexte, std::string_view donnees, const CleSecrete& cle,
                                    Marges marges, LectureEnCours* lecture) {
  if (!initialiser()) return Erreur::Interne;
  const auto nonce = base64::decoder(nonceTexte);
  if (!nonce || nonce->size() != tailleNonce) return Erreur::FichierIllisible;
  const auto tailleScellee = tailleDecodee(donnees);
  if (!tailleScellee || *tailleScellee < tailleTag) return Erreur::FichierIllisible;
  const std::size_t tailleClaire = *tailleScellee - tailleTag;
  // Decrypted straight into the answer's own buffer, between the caller's margins; wiped when it
  // is not handed out. Its form is checked as it is decrypted, on this thread.
  std::string reponse(marges.avant + tailleClaire + marges.apres, '\0');
  auto* clair = reinterpret_cast<unsigned char*>(reponse.data() + marges.avant);
  const std::string_view texte(reponse.data() + marges.avant, tailleClaire);
  const auto effacerReponse = [&] { effacer(reponse.data(), reponse.size()); };
  Ouverture ouverture(donnees, *tailleScellee, nonce->data(), cle);
  if (lecture) ouverture.attendreLecture(lecture->lus, lecture->debut);
  std::atomic<std::size_t> disponibles{0};
  bool authentique = false, canonique = false;
  const auto ouvrir = [&] { authentique = ouverture.ouvrir(clair, disponibles); };
  const auto verifier = [&] { canonique = lecture_json::estCarteCanonique(texte, disponibles); };
  // The file's rest read here ahead of the decoder, then the map checked behind it. In that
  // order alone when no thread can be had: the decoder would wait for the read, the check for it.
  std::jthread fil;
  try {
    fil = std::jthread(ouvrir);
  } catch (const std::system_error&) {
  }
  if (lecture) lecture->lire();
  if (!fil.joinable()) ouvrir();
  verifier();
  fil = {};
  if (!authentique) {
    effacerReponse();
    return Erreur::FichierIllisible;
  }
  if (canonique) return reponse;

  // Written otherwise (by hand, or by a build that spelt it differently): read as ever.
  auto entrees = format::analyserEntrees(texte);
  effacerReponse();
  if (!entrees) return Erreur::FichierIllisible;
  auto canoniques = format::serialiserEntrees(*entrees);
  if (!canoniques) return canoniques.erreur();
  std::string ecrite(marges.avant + canoniques.valeur().size() + marges.apres, '\0');
  std::copy_n(canoniques.valeur().data(), canoniques.valeur().size(), ecrite.data() + marges.avant);
  return ecrite;
}

}  // namespace

}  // namespace orvel::coffre
