/*
 * Opens vault files and builds them again. Opening unseals the content key through one way in, the
 * password or the recovery code, and then decrypts the content, either into JSON entries or into
 * the map's canonical text. Building seals either JSON entries or a canonical map under a fresh
 * nonce. A canonical map is sealed piece by piece straight into the file's Base64. scellerDans
 * writes into the open vault's reused buffer, and it can check the map on a second thread that
 * stops the seal through a shared flag.
 */
#include "coffre/fichier_scelle.hpp"

#include "base/parallele.hpp"
#include "coffre/lecture_json.hpp"

namespace orvel::coffre {

namespace {

// The access picks both the sealed key and the label that goes with it, so a password never
// unseals the recovery key.
Resultat<CleSecrete> ouvrirAcces(const Fichier& fichier, Acces acces, std::span<const unsigned char> secret) {
  const bool parMotDePasse = acces == Acces::MotDePasse;
  return ouvrirCle(parMotDePasse ? fichier.motDePasse : fichier.secours, secret,
                   parMotDePasse ? etiquettes::motDePasse : etiquettes::secours, fichier.derivation);
}

}  // namespace

// An error from either step is passed on as it is. The content key is returned with the entries,
// so the caller holds it without deriving it again.
Resultat<CoffreDechiffre> ouvrirFichier(const Fichier& fichier, Acces acces, std::span<const unsigned char> secret) {
  auto cle = ouvrirAcces(fichier, acces, secret);
  if (!cle) return cle.erreur();
  auto entrees = ouvrirContenu(fichier.contenu, cle.valeur());
  if (!entrees) return entrees.erreur();
  return CoffreDechiffre{std::move(cle).valeur(), std::move(entrees).valeur()};
}

Resultat<CoffreDechiffreEnTexte> ouvrirFichierEnTexte(const Fichier& fichier, Acces acces,
                                                      std::span<const unsigned char> secret) {
  auto cle = ouvrirAcces(fichier, acces, secret);
  if (!cle) return cle.erreur();
  auto carte = ouvrirContenuEnTexte(fichier.contenu, cle.valeur());
  if (!carte) return carte.erreur();
  return CoffreDechiffreEnTexte{std::move(cle).valeur(), std::move(carte).valeur()};
}

// The content here is the Base64 slice viewed inside the file's bytes, when the header read gave
// one.
Resultat<CoffreDechiffreEnTexte> ouvrirFichierEnTexte(const format::FichierEnPlace& fichier, Acces acces,
                                                      std::span<const unsigned char> secret, Marges marges) {
  auto cle = ouvrirAcces(fichier.fichier, acces, secret);
  if (!cle) return cle.erreur();
  auto carte = ouvrirContenuEnTexte(fichier, cle.valeur(), marges);
  if (!carte) return carte.erreur();
  return CoffreDechiffreEnTexte{std::move(cle).valeur(), std::move(carte).valeur()};
}

Resultat<std::string> ouvrirContenuEnTexte(const format::FichierEnPlace& fichier, const CleSecrete& cle, Marges marges) {
  auto carte = ouvrirContenuEnTexte(fichier.fichier.contenu.nonce, fichier.donnees(), cle, marges);
  // Success ends here, and so does a failure when the file was not read in place. Only a refusal
  // in place gets a second reading.
  if (carte || !fichier.donneesEnPlace) return carte;
  // Refused in place: the whole file read as JSON says whether the content, spelt with escapes,
  // stands for other text; the same text is refused alike without opening it again.
  auto entier = format::lireFichier(fichier.octets);
  if (!entier) return entier.erreur();
  const ContenuScelle& contenu = entier.valeur().contenu;
  // The full JSON read gives the same data and nonce, so the slice was the content literally, and
  // the first refusal stands.
  if (contenu.donnees == *fichier.donneesEnPlace && contenu.nonce == fichier.fichier.contenu.nonce) return carte;
  // The JSON read unescaped the literal into other bytes, so the content is opened from those.
  return ouvrirContenuEnTexte(contenu, cle, marges);
}

Resultat<std::string> construireFichier(const ParametresDerivation& derivation, const CleScellee& motDePasse,
                                        const CleScellee& secours, const CleSecrete& cle,
                                        const nlohmann::json& entrees) {
  auto contenu = chiffrerContenu(entrees, cle);
  if (!contenu) return contenu.erreur();
  return format::ecrireFichier(derivation, motDePasse, secours, contenu.valeur().nonce, contenu.valeur().octets());
}

Resultat<std::string> construireFichier(const CoffreOuvert& coffre, const nlohmann::json& entrees) {
  return construireFichier(coffre.derivation, coffre.motDePasse, coffre.secours, coffre.cle, entrees);
}

Resultat<std::string> construireFichier(const ParametresDerivation& derivation, const CleScellee& motDePasse,
                                        const CleScellee& secours, const CleSecrete& cle,
                                        format::CarteCanonique carte) {
  const auto nonce = nonceAleatoire();
  // The sealer knows its sealed size up front. ecrireFichier then asks it for pieces by offset, so
  // the sealed bytes are never held whole.
  ScellementParMorceaux scellement(octetsDe(carte.texte()), nonce, cle);
  return format::ecrireFichier(derivation, motDePasse, secours, nonce, scellement.taille(),
                               [&](unsigned char* sortie, std::size_t debut, std::size_t n) {
                                 scellement.sceller(sortie, debut, n);
                               });
}

Resultat<std::string> construireFichier(const CoffreOuvert& coffre, format::CarteCanonique carte) {
  return construireFichier(coffre.derivation, coffre.motDePasse, coffre.secours, coffre.cle, carte);
}

namespace {

// The map sealed into the open vault's buffer, while a second thread checks it when asked; a
// refusal stops the seal.
std::optional<Resultat<void>> scellerDans(CoffreOuvert& coffre, std::string_view carte, bool verifier) {
  const auto nonce = nonceAleatoire();
  ScellementParMorceaux scellement(octetsDe(carte), nonce, coffre.cle);
  // Set by the checking thread when the map is refused. ecrireFichierDans polls it between pieces
  // and returns false once it is set.
  std::atomic<bool> arret{false};
  bool canonique = true, scelle = false;
  const auto sceller = [&] {
    scelle = format::ecrireFichierDans(coffre.tamponFichier, coffre.derivation, coffre.motDePasse, coffre.secours,
                                       nonce, scellement.taille(),
                                       [&](unsigned char* sortie, std::size_t debut, std::size_t n) {
                                         scellement.sceller(sortie, debut, n);
                                       },
                                       &arret);
  };
  if (verifier) {
    enParallele(
        [&] {
          // The release store pairs with the acquire load in ecrireFichierDans, which is read
          // before each piece is sealed.
          if (!(canonique = lecture_json::estCarteCanonique(carte))) arret.store(true, std::memory_order_release);
        },
        sceller);
  } else {
    sceller();
  }
  // A refused map wins over the seal's outcome. The seal may have stopped halfway, leaving the
  // buffer's bytes as no file, so nothing is returned and the caller reads the map the ordinary
  // way.
  if (!canonique) return std::nullopt;
  if (!scelle) return Resultat<void>(Erreur::Interne);
  return Resultat<void>();
}

}  // namespace

std::optional<Resultat<void>> construireFichierSiCanonique(CoffreOuvert& coffre, std::string_view texte) {
  return scellerDans(coffre, texte, true);
}

Resultat<void> construireFichierDeCarteConstruite(CoffreOuvert& coffre, std::string_view carte) {
  // With verifier false the flag is never set and canonique stays true, so the optional always
  // holds a value here.
  return *scellerDans(coffre, carte, false);
}

}  // namespace orvel::coffre
