#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/erreurs.hpp"
#include "base/resultat.hpp"
#include "coffre/secret.hpp"

// The vault file's bytes and records. The same format serves the vault, its backups, the
// transfer file and the protected exchange files.
namespace orvel::coffre {

// Argon2id parameters, shared by both ways in.
struct ParametresDerivation {
  std::uint32_t memoireKio = 0;
  std::uint32_t iterations = 0;
  std::uint32_t parallelisme = 0;
  bool operator==(const ParametresDerivation&) const = default;
};

// What this program writes: 64 MiB, 3 passes, 1 lane.
inline constexpr ParametresDerivation parametresEcrits{65536, 3, 1};

// What a file may ask for: the most a hostile or damaged file can cost per derivation.
inline constexpr std::uint32_t memoireKioMaximale = 1048576;
inline constexpr std::uint32_t iterationsMaximales = 20;
inline constexpr std::uint32_t parallelismeMaximal = 8;

// One way in: the content key sealed under a secret. Members as written in the file (Base64),
// decoded only when used, so that a damaged way in shows only when it is used.
struct CleScellee {
  std::string sel;
  std::string nonce;
  std::string cle;
  bool operator==(const CleScellee&) const = default;
};

// The sealed entry map (Base64).
struct ContenuScelle {
  std::string nonce;
  std::string donnees;
};

struct Fichier {
  ParametresDerivation derivation;
  CleScellee motDePasse;
  CleScellee secours;
  ContenuScelle contenu;
};

namespace format {

// An entry map's text checked to be exactly what serialiserEntrees would write for it (see
// lecture_json::estCarteCanonique): it is sealed as it is. A view: the text outlives it.
class CarteCanonique {
 public:
  static std::optional<CarteCanonique> verifier(std::string_view texte);
  std::string_view texte() const { return texte_; }

 private:
  explicit CarteCanonique(std::string_view texte) : texte_(texte) {}
  std::string_view texte_;
};

inline constexpr std::string_view etiquetteFormat = "orvel-coffre";
inline constexpr std::uint32_t versionEcrite = 1;

// A refused file: the code the page sees, and why, for the debug log and the tests' messages.
struct Refus {
  Erreur code;
  std::string_view raison;
};

// Reads and checks a file without deriving anything: "fichier-illisible" or "version-inconnue".
Resultat<Fichier, Refus> lireFichierMotive(std::string_view octets);

// The same, with the reason logged on the standard error in debug builds only.
Resultat<Fichier> lireFichier(std::string_view octets);

// A file read with its sealed content left in the file's bytes, which must outlive it.
struct FichierEnPlace {
  Fichier fichier;  // its content's Base64 empty when it is left in place
  std::optional<std::string_view> donneesEnPlace;
  std::string_view octets;  // the whole file, read again in full when the content in place is refused
  std::string_view donnees() const {
    return donneesEnPlace ? *donneesEnPlace : std::string_view(fichier.contenu.donnees);
  }
};

// The same answers as lireFichier. A file whose header is exactly as this program writes it has
// only that header read, the content's Base64 left where it is: a vault of ten megabytes is
// neither scanned nor copied here. That Base64 is checked when it is decoded, which refuses every
// byte but the alphabet; a content the decoder refuses is read again from the whole file (see
// ouvrirFichierEnTexte), where a spelling with escapes may still stand for Base64.
Resultat<FichierEnPlace> lireFichierEnPlace(std::string_view octets);

// Its fast way alone, for a file whose first `lus` bytes and last three are read so far: the
// header searched in those, nothing when it is not exactly as written (the caller then reads the
// whole file with lireFichierEnPlace).
std::optional<FichierEnPlace> lireEnteteEnPlace(std::string_view octets, std::size_t lus);

// The file's bytes: compact JSON, members in the format's order, no final line break.
std::string ecrireFichier(const Fichier& fichier);

// The same bytes for a content given as its nonce and sealed bytes, Base64-encoded straight into
// the file: a save makes no intermediate copy of its largest member.
std::string ecrireFichier(const ParametresDerivation& derivation, const CleScellee& motDePasse,
                          const CleScellee& secours, std::span<const unsigned char> nonceContenu,
                          std::span<const unsigned char> donneesChiffrees);

// The same bytes, the content's sealed bytes given a piece at a time, in order: `sceller` writes
// bytes `debut` to `debut + n` at `sortie` (each piece but the last a multiple of 64 bytes and of
// 3), and each piece is Base64-encoded into the file at once.
using Sceller = std::function<void(unsigned char* sortie, std::size_t debut, std::size_t n)>;
inline constexpr std::size_t octetsParMorceauScelle = 3 * 64 * 1024;
std::string ecrireFichier(const ParametresDerivation& derivation, const CleScellee& motDePasse,
                          const CleScellee& secours, std::span<const unsigned char> nonceContenu,
                          std::size_t tailleScellee, const Sceller& sceller);

// The same into `fichier`, whose memory is reused: a save of ten megabytes or more otherwise
// faults in a fresh buffer's pages every time. False when stopped through `arret`, set on another thread.
bool ecrireFichierDans(std::string& fichier, const ParametresDerivation& derivation, const CleScellee& motDePasse,
                       const CleScellee& secours, std::span<const unsigned char> nonceContenu,
                       std::size_t tailleScellee, const Sceller& sceller, const std::atomic<bool>* arret = nullptr);

// The plain entry map: compact, members in ascending byte order of their keys. "interne" when a
// value is not a string. `reserveEnFin` leaves room after it (for a tag appended in place).
Resultat<TexteSecret> serialiserEntrees(const nlohmann::json& entrees, std::size_t reserveEnFin = 0);

// A decrypted entry map: one JSON object of strings, or nothing.
std::optional<nlohmann::json> analyserEntrees(std::string_view texte);

}  // namespace format
}  // namespace orvel::coffre
