#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>
#include <sodium.h>

#include "coffre/format.hpp"
#include "base/resultat.hpp"
#include "coffre/secret.hpp"

// The vault's cryptography: one random content key seals the entry map; the content key is
// sealed twice, under the password and under the recovery code, each through Argon2id and
// XChaCha20-Poly1305. All operations are synchronous and share nothing.
namespace orvel::coffre {

// Associated data, one label per use: an item sealed under one never opens under another.
namespace etiquettes {
inline constexpr std::string_view motDePasse = "orvel-coffre/v1/acces/mot-de-passe";
inline constexpr std::string_view secours = "orvel-coffre/v1/acces/secours";
inline constexpr std::string_view contenu = "orvel-coffre/v1/contenu";
}  // namespace etiquettes

std::span<const unsigned char> octetsDe(std::string_view texte);

// At least 8 characters, counted as Unicode scalar values.
inline constexpr std::size_t longueurMinimaleMotDePasse = 8;
bool motDePasseAcceptable(std::string_view motDePasse);

// The recovery code as typed → the secret bytes: white space and "-" dropped, full upper case,
// then I and L read as 1 and O as 0.
TexteSecret normaliserCodeSecours(std::string_view code);

// A new vault's (or protected file's) ways in.
struct NouveauxAcces {
  ParametresDerivation derivation;
  CleScellee motDePasse;
  CleScellee secours;
  CleSecrete cle;
  std::string codeSecours;  // "XXXXX-XXXXX-XXXXX-XXXXX", shown once and never stored
};

// "mot-de-passe-trop-court" (before any random number is drawn) or "interne".
Resultat<NouveauxAcces> creerAcces(std::string_view motDePasse);

// "interne" on failure.
Resultat<CleScellee> scellerCle(const CleSecrete& cle, std::span<const unsigned char> secret,
                                std::string_view etiquette, const ParametresDerivation& parametres);

// "fichier-illisible" (damaged record, parameters Argon2id refuses, a key of the wrong length) or
// "acces-refuse" (the secret does not open it).
Resultat<CleSecrete> ouvrirCle(const CleScellee& scellee, std::span<const unsigned char> secret,
                               std::string_view etiquette, const ParametresDerivation& parametres);

// The entry map (a JSON object of strings) sealed under the content key with a fresh nonce.
Resultat<ContenuScelle> scellerContenu(const nlohmann::json& entrees, const CleSecrete& cle);

// The same as bytes, for writing them into a file without going through Base64 strings.
struct ContenuChiffre {
  std::array<unsigned char, 24> nonce;
  TexteSecret donnees;  // the encrypted map followed by its tag, in the buffer that held the plain map
  std::span<const unsigned char> octets() const { return octetsDe(donnees); }
};
Resultat<ContenuChiffre> chiffrerContenu(const nlohmann::json& entrees, const CleSecrete& cle);

// The plain map sealed at `sortie` (tailleTagContenu bytes more than `clair`) under `nonce`.
inline constexpr std::size_t tailleTagContenu = 16;
std::array<unsigned char, 24> nonceAleatoire();
bool chiffrerContenuVers(unsigned char* sortie, std::span<const unsigned char> clair,
                         const std::array<unsigned char, 24>& nonce, const CleSecrete& cle);

// XChaCha20-Poly1305 over the content, as crypto_aead_xchacha20poly1305_ietf_* compute it, taken a
// piece at a time: the key stream at any 64-byte position, and the tag fed with the encrypted bytes
// in order. Its keys are wiped with it.
class FluxContenu {
 public:
  FluxContenu(const unsigned char* nonce, const CleSecrete& cle);
  ~FluxContenu();
  FluxContenu(const FluxContenu&) = delete;
  FluxContenu& operator=(const FluxContenu&) = delete;

  // `n` bytes of `entree` xored with the key stream from byte `position` (a multiple of 64).
  void xorer(unsigned char* sortie, const unsigned char* entree, std::size_t n, std::size_t position);
  void authentifier(const unsigned char* chiffres, std::size_t n);
  // The tag of the `tailleChiffree` encrypted bytes fed so far.
  void terminer(std::size_t tailleChiffree, unsigned char* tag);

 private:
  std::array<unsigned char, 32> sousCle_;
  std::array<unsigned char, 12> nonceCourt_{};
  crypto_onetimeauth_poly1305_state etat_;
};

// The same bytes a piece at a time, so that each piece can be encoded and written while it is
// still in the cache: `sceller` gives the sealed bytes from `debut` to `debut + n`, in order, each
// piece but the last starting at a multiple of 64. The map must outlive it.
class ScellementParMorceaux {
 public:
  ScellementParMorceaux(std::span<const unsigned char> clair, const std::array<unsigned char, 24>& nonce,
                        const CleSecrete& cle);

  std::size_t taille() const { return clair_.size() + tailleTagContenu; }
  void sceller(unsigned char* sortie, std::size_t debut, std::size_t n);

 private:
  std::span<const unsigned char> clair_;
  FluxContenu flux_;
  std::array<unsigned char, tailleTagContenu> tag_{};
  bool tagCalcule_ = false;
};

// "fichier-illisible" when it does not decode, authenticate or read as an object of strings.
Resultat<nlohmann::json> ouvrirContenu(const ContenuScelle& contenu, const CleSecrete& cle);

// Room left around the map in an answer's text, for the caller to write its envelope there: the
// map of ten megabytes is then never copied into one.
struct Marges {
  std::size_t avant = 0;
  std::size_t apres = 0;
};

// The same map as its canonical text (as format::serialiserEntrees writes it), which is what the
// page is answered: the decrypted text itself when it is canonical, as this program writes it,
// else the map read and written again. Refused exactly where ouvrirContenu refuses. The text
// comes between `marges.avant` and `marges.apres` bytes of zeros.
Resultat<std::string> ouvrirContenuEnTexte(const ContenuScelle& contenu, const CleSecrete& cle, Marges marges = {});

// The same from the content's two members as written in the file (Base64), read where they are.
Resultat<std::string> ouvrirContenuEnTexte(std::string_view nonce, std::string_view donnees, const CleSecrete& cle,
                                           Marges marges = {});

// A content whose Base64 is still being read into its place: `lire`, run on this thread while the
// content is opened on a second one, reads it, raising `lus` (the bytes readable from the start of
// the buffer, in which the Base64 starts at `debut`; release, then notify) and setting it to
// lecture_json::abandon when the read fails. No byte of the Base64 is read before it is there.
struct LectureEnCours {
  std::atomic<std::size_t>& lus;
  std::size_t debut;
  std::function<void()> lire;
};
Resultat<std::string> ouvrirContenuEnTexte(std::string_view nonce, std::string_view donnees, const CleSecrete& cle,
                                           Marges marges, LectureEnCours& lecture);

}  // namespace orvel::coffre
