#include "coffre/scellement.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

#include <glib.h>
#include <sodium.h>

#include "base/parallele.hpp"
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

// Base64 decoded by two threads, half the groups each: the bytes' number, or nothing where the
// whole text would be refused (padding only at its very end).
std::optional<std::size_t> decoderEnDeux(std::string_view texte, unsigned char* sortie) {
  const std::size_t groupes = texte.size() / 4;
  if (texte.size() % 4 != 0 || groupes < 2) return base64::decoderDans(texte, sortie);
  const std::size_t milieu = groupes / 2;
  std::optional<std::size_t> premiere, seconde;
  enParallele([&] { seconde = base64::decoderDans(texte.substr(4 * milieu), sortie + 3 * milieu); },
              [&] { premiere = base64::decoderDans(texte.substr(0, 4 * milieu), sortie); });
  if (!premiere || *premiere != 3 * milieu || !seconde) return std::nullopt;
  return *premiere + *seconde;
}

// The tag the construction computes: Poly1305 under the one-time key over the associated data,
// the encrypted bytes, each padded to 16 bytes, and both lengths.
std::array<unsigned char, tailleTag> tagPoly1305(const unsigned char* cleUnique, std::span<const unsigned char> associees,
                                                 std::span<const unsigned char> chiffrees) {
  static constexpr unsigned char zeros[16] = {};
  crypto_onetimeauth_poly1305_state etat;
  crypto_onetimeauth_poly1305_init(&etat, cleUnique);
  crypto_onetimeauth_poly1305_update(&etat, associees.data(), associees.size());
  crypto_onetimeauth_poly1305_update(&etat, zeros, (0x10 - associees.size()) & 0xf);
  crypto_onetimeauth_poly1305_update(&etat, chiffrees.data(), chiffrees.size());
  crypto_onetimeauth_poly1305_update(&etat, zeros, (0x10 - chiffrees.size()) & 0xf);
  unsigned char longueurs[16];
  const std::uint64_t a = associees.size(), c = chiffrees.size();
  for (int i = 0; i < 8; ++i) {
    longueurs[i] = static_cast<unsigned char>(a >> (8 * i));
    longueurs[8 + i] = static_cast<unsigned char>(c >> (8 * i));
  }
  crypto_onetimeauth_poly1305_update(&etat, longueurs, sizeof longueurs);
  std::array<unsigned char, tailleTag> tag;
  crypto_onetimeauth_poly1305_final(&etat, tag.data());
  sodium_memzero(&etat, sizeof etat);
  return tag;
}

// XChaCha20-Poly1305 opened in its parts, as crypto_aead_xchacha20poly1305_ietf_decrypt opens it:
// the tag checked on a second thread while this one decrypts into `clair` (which the caller
// wipes when the tag is refused).
bool dechiffrerEnDeux(unsigned char* clair, std::span<const unsigned char> scellees, std::span<const unsigned char> associees,
                      const unsigned char* nonce, const CleSecrete& cle) {
  if (scellees.size() < tailleTag) return false;
  const auto chiffrees = scellees.first(scellees.size() - tailleTag);
  // HChaCha20 gives the subkey; ChaCha20-IETF under it with the nonce's last 8 bytes gives the
  // one-time key (block 0) and the key stream (from block 1).
  std::array<unsigned char, crypto_stream_chacha20_ietf_KEYBYTES> sousCle;
  std::array<unsigned char, crypto_stream_chacha20_ietf_NONCEBYTES> nonceCourt{};
  crypto_core_hchacha20(sousCle.data(), nonce, cle.data(), nullptr);
  std::copy_n(nonce + 16, 8, nonceCourt.data() + 4);
  std::array<unsigned char, 64> bloc0{};
  crypto_stream_chacha20_ietf(bloc0.data(), bloc0.size(), nonceCourt.data(), sousCle.data());
  bool authentique = false;
  enParallele(
      [&] {
        const auto tag = tagPoly1305(bloc0.data(), associees, chiffrees);
        authentique = crypto_verify_16(tag.data(), scellees.data() + chiffrees.size()) == 0;
      },
      [&] {
        crypto_stream_chacha20_ietf_xor_ic(clair, chiffrees.data(), chiffrees.size(), nonceCourt.data(), 1,
                                           sousCle.data());
      });
  sodium_memzero(sousCle.data(), sousCle.size());
  sodium_memzero(bloc0.data(), bloc0.size());
  return authentique;
}

}  // namespace

Resultat<std::string> ouvrirContenuEnTexte(const ContenuScelle& contenu, const CleSecrete& cle) {
  return ouvrirContenuEnTexte(contenu.nonce, contenu.donnees, cle);
}

Resultat<std::string> ouvrirContenuEnTexte(std::string_view nonceTexte, std::string_view donnees, const CleSecrete& cle) {
  if (!initialiser()) return Erreur::Interne;
  const auto nonce = base64::decoder(nonceTexte);
  if (!nonce || nonce->size() != tailleNonce) return Erreur::FichierIllisible;
  // The sealed bytes decoded aside (they are public), then decrypted into the answer's own
  // buffer, which is wiped when it is not handed out.
  const std::unique_ptr<unsigned char[]> scelle(new unsigned char[base64::tailleDecodeeMaximale(donnees.size())]);
  const auto taille = decoderEnDeux(donnees, scelle.get());
  if (!taille || *taille < tailleTag) return Erreur::FichierIllisible;
  const std::size_t tailleClaire = *taille - tailleTag;
  std::string texte(tailleClaire, '\0');
  const auto effacerTexte = [&] { effacer(texte.data(), texte.size()); };
  if (!dechiffrerEnDeux(reinterpret_cast<unsigned char*>(texte.data()), {scelle.get(), *taille},
                        octetsDe(etiquettes::contenu), nonce->data(), cle)) {
    effacerTexte();
    return Erreur::FichierIllisible;
  }
  if (lecture_json::estCarteCanonique(texte)) return texte;

  // Written otherwise (by hand, or by a build that spelt it differently): read as ever.
  auto entrees = format::analyserEntrees(texte);
  effacerTexte();
  if (!entrees) return Erreur::FichierIllisible;
  auto canonique = format::serialiserEntrees(*entrees);
  if (!canonique) return canonique.erreur();
  return std::string(canonique.valeur().data(), canonique.valeur().size());
}

}  // namespace orvel::coffre
