/*
 * Reads minisign public keys and signature files into fixed-size arrays and verifies a payload
 * with libsodium. A decoded key is two algorithm bytes, an eight-byte key id and 32 key bytes; a
 * decoded signature has the same header followed by 64 signature bytes. verifier checks that the
 * ids match, then the signature over the data or its BLAKE2b hash, then the global signature over
 * the signature bytes followed by the trusted comment.
 */
#include "mise_a_jour/minisign.hpp"

#include <algorithm>
#include <vector>

#include <sodium.h>

#include "coffre/base64.hpp"

namespace orvel::mise_a_jour::minisign {

namespace {

constexpr std::string_view prefixeNonFiable = "untrusted comment: ";
constexpr std::string_view prefixeFiable = "trusted comment: ";
constexpr std::size_t tailleCleOctets = 2 + 8 + 32;
constexpr std::size_t tailleSignatureOctets = 2 + 8 + 64;

// The text's lines, without their end (LF or CRLF).
std::vector<std::string_view> lignes(std::string_view texte) {
  std::vector<std::string_view> l;
  while (!texte.empty()) {
    const auto fin = texte.find('\n');
    // find gives npos on a last line that has no end, and substr then takes the rest. A trailing
    // LF adds no empty line because the loop stops once the text is empty.
    std::string_view ligne = texte.substr(0, fin);
    if (!ligne.empty() && ligne.back() == '\r') ligne.remove_suffix(1);
    l.push_back(ligne);
    if (fin == std::string_view::npos) break;
    texte.remove_prefix(fin + 1);
  }
  return l;
}

template <std::size_t N>
void copier(std::array<unsigned char, N>& vers, const std::vector<unsigned char>& depuis, std::size_t debut) {
  // Copies N bytes starting at debut; callers check the vector's size first, so a 42-byte key
  // copies 8 bytes from 2 and 32 from 10.
  std::copy_n(depuis.begin() + static_cast<std::ptrdiff_t>(debut), N, vers.begin());
}

}  // namespace

Resultat<ClePublique, std::string> lireClePublique(std::string_view texte) {
  auto l = lignes(texte);
  // A whole file: its comment line, then the key.
  if (l.size() >= 2 && l[0].starts_with(prefixeNonFiable)) l.erase(l.begin());
  // Blank lines after the key are tolerated; any other extra line is refused.
  if (l.empty() || (l.size() > 1 && !std::all_of(l.begin() + 1, l.end(), [](auto x) { return x.empty(); })))
    return std::string("clé publique : une seule ligne Base64 attendue");
  const auto octets = coffre::base64::decoder(l[0]);
  if (!octets || octets->size() != tailleCleOctets) return std::string("clé publique : Base64 de 42 octets attendu");
  if ((*octets)[0] != 'E' || (*octets)[1] != 'd') return std::string("clé publique : algorithme inconnu");
  ClePublique cle;
  copier(cle.identifiant, *octets, 2);
  copier(cle.octets, *octets, 10);
  return cle;
}

Resultat<Signature, std::string> lireSignature(std::string_view texte) {
  auto l = lignes(texte);
  while (!l.empty() && l.back().empty()) l.pop_back();
  // Trailing blank lines have been dropped, so a file ending in several newlines still counts four
  // lines.
  if (l.size() != 4) return std::string("signature : quatre lignes attendues");
  if (!l[0].starts_with(prefixeNonFiable)) return std::string("signature : commentaire non fiable absent");
  if (!l[2].starts_with(prefixeFiable)) return std::string("signature : commentaire fiable absent");
  const auto octets = coffre::base64::decoder(l[1]);
  if (!octets || octets->size() != tailleSignatureOctets) return std::string("signature : Base64 de 74 octets attendu");
  Signature s;
  if ((*octets)[0] == 'E' && (*octets)[1] == 'd') s.algorithme = Algorithme::Ed;
  else if ((*octets)[0] == 'E' && (*octets)[1] == 'D') s.algorithme = Algorithme::EdPrehache;
  else return std::string("signature : algorithme inconnu");
  copier(s.identifiantCle, *octets, 2);
  copier(s.octets, *octets, 10);
  s.commentaireFiable = std::string(l[2].substr(prefixeFiable.size()));
  const auto globale = coffre::base64::decoder(l[3]);
  if (!globale || globale->size() != s.signatureGlobale.size())
    return std::string("signature : signature globale de 64 octets attendue");
  copier(s.signatureGlobale, *globale, 0);
  return s;
}

Resultat<void, std::string> verifier(std::span<const unsigned char> donnees, const Signature& signature,
                                     const ClePublique& cle) {
  if (signature.identifiantCle != cle.identifiant) return std::string("signature faite par une autre clé");
  std::array<unsigned char, crypto_generichash_BYTES_MAX> empreinte{};
  std::span<const unsigned char> signe = donnees;
  if (signature.algorithme == Algorithme::EdPrehache) {
    // crypto_generichash_BYTES_MAX is 64 bytes, so this is BLAKE2b-512 of the data, which the
    // signature covers in place of the data.
    crypto_generichash(empreinte.data(), empreinte.size(), donnees.data(), donnees.size(), nullptr, 0);
    signe = empreinte;
  }
  if (crypto_sign_verify_detached(signature.octets.data(), signe.data(), signe.size(), cle.octets.data()) != 0)
    return std::string("signature invalide");
  // The global signature covers the 64 signature bytes followed by the trusted comment's text,
  // whose prefix lireSignature has already removed.
  std::vector<unsigned char> global(signature.octets.begin(), signature.octets.end());
  global.insert(global.end(), signature.commentaireFiable.begin(), signature.commentaireFiable.end());
  if (crypto_sign_verify_detached(signature.signatureGlobale.data(), global.data(), global.size(),
                                  cle.octets.data()) != 0)
    return std::string("commentaire fiable altéré");
  return {};
}

}  // namespace orvel::mise_a_jour::minisign
