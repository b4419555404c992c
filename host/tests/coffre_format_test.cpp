/*
 * Tests the vault file format end to end against libsodium used by hand. Files are built with
 * light derivation parameters and then altered one field at a time. Each altered file must read
 * and open to the expected error code, both through the reader that parses the content and through
 * the one that leaves it in place. Other tests check that opening the content in parts matches
 * one-call decryption at piece boundaries, and that canonical maps are sealed and reread byte for
 * byte. They also check that maps written otherwise still open as the tree path opens them. A last
 * test holds the Base64 coder to libsodium's original variant and its canonical form only.
 */
#include <sodium.h>

#include "coffre/argon2id.hpp"
#include "coffre/base64.hpp"
#include "coffre_outils.hpp"
#include "commandes/reponse.hpp"

namespace orvel {
namespace {

using namespace coffre;
using test::CoffreLeger;
using test::fabriquerCoffre;

const std::string motDePasse = "cheval-correct";

// A missing `avant` fails the current test through the expectation, yet returns the text
// unchanged, so the case still runs.
std::string remplacer(std::string texte, std::string_view avant, std::string_view apres) {
  const auto position = texte.find(avant);
  EXPECT_NE(position, std::string::npos) << avant;
  if (position != std::string::npos) texte.replace(position, avant.size(), apres);
  return texte;
}

// "" when the file reads and opens with the password, the code otherwise.
std::string lireEtOuvrir(std::string_view octets) {
  // Opens with the password access only, so the recovery access is parsed but never used to open.
  auto fichier = format::lireFichier(octets);
  if (!fichier) return std::string(code(fichier.erreur()));
  auto ouvert = ouvrirFichier(fichier.valeur(), Acces::MotDePasse, octetsDe(motDePasse));
  return ouvert ? "" : std::string(code(ouvert.erreur()));
}

// The same read with the content left in place, opened to the answer's text.
std::string lireEnPlaceEtOuvrir(std::string_view octets) {
  auto fichier = format::lireFichierEnPlace(octets);
  if (!fichier) return std::string(code(fichier.erreur()));
  auto ouvert = ouvrirFichierEnTexte(fichier.valeur(), Acces::MotDePasse, octetsDe(motDePasse));
  return ouvert ? "" : std::string(code(ouvert.erreur()));
}

// The bytes `clair` sealed as `etiquette` would seal them, under the key of `scellee`'s salt.
std::string scellerAutrement(const CleScellee& scellee, std::span<const unsigned char> clair,
                             std::string_view etiquette) {
  // The decodes use `value()` without a check, because `scellee` comes from a file the builder
  // wrote.
  const auto sel = base64::decoder(scellee.sel).value();
  const auto nonce = base64::decoder(scellee.nonce).value();
  // Derived with `test::parametresLegers`, which must be the parameters the vault was built with
  // for the key to match.
  auto kek = argon2id::deriver(octetsDe(motDePasse), sel, test::parametresLegers);
  // Room for the plain bytes plus the 16-byte Poly1305 tag that the combined mode appends.
  std::vector<unsigned char> sortie(clair.size() + 16);
  crypto_aead_xchacha20poly1305_ietf_encrypt(sortie.data(), nullptr, clair.data(), clair.size(),
                                             octetsDe(etiquette).data(), etiquette.size(), nullptr,
                                             nonce.data(), kek.valeur().data());
  return base64::encoder(sortie);
}

// Reseals an arbitrary plain text under the vault's content key and content label, leaving the
// header and accesses as built. Lets a test put malformed or non-canonical maps inside a file that
// authenticates.
std::string contenuAvecClair(const CoffreLeger& c, std::string_view clair) {
  // A fresh random 24-byte XChaCha20 nonce for each call.
  std::array<unsigned char, 24> nonce{};
  randombytes_buf(nonce.data(), nonce.size());
  std::vector<unsigned char> sortie(clair.size() + 16);
  crypto_aead_xchacha20poly1305_ietf_encrypt(sortie.data(), nullptr, octetsDe(clair).data(), clair.size(),
                                             octetsDe(etiquettes::contenu).data(), etiquettes::contenu.size(),
                                             nullptr, nonce.data(), c.cle.data());
  Fichier f = c.fichier;
  f.contenu = {base64::encoder(nonce), base64::encoder(sortie)};
  return format::ecrireFichier(f);
}

TEST(FormatDuCoffre, ChaqueFichierMalFormeDonneSonCode) {
  const CoffreLeger c = fabriquerCoffre(motDePasse, "AAAAA-BBBBB-CCCCC-DDDDD", {{"cle", "valeur"}});
  const std::string& t = c.octets;
  // Applies one edit to a copy of the parsed file and rewrites it, so only that field differs from
  // `t`.
  auto avec = [&](auto modifier) {
    Fichier f = c.fichier;
    modifier(f);
    return format::ecrireFichier(f);
  };
  const std::string illisible = "fichier-illisible", inconnue = "version-inconnue", refuse = "acces-refuse";
  // A key one byte short, used to seal a password access that authenticates but cannot be a key.
  const std::array<unsigned char, 31> cle31{};

  // Each case is a name, the file's bytes, and the code expected from both readers: an empty
  // string when the file opens, otherwise one of the three codes above.
  const struct {
    const char* cas;
    std::string octets;
    std::string attendu;
  } cas[] = {
      {"le fichier tel qu'écrit", t, ""},
      {"blancs autour", " \n\t" + t + "\r\n ", ""},
      {"membres inconnus ignorés, même répétés", remplacer(t, "{\"format\"", R"({"note":[1,{"a":null}],"note":true,"format")"), ""},
      {"vide", "", illisible},
      {"tableau", "[]", illisible},
      {"une autre valeur après", t + "{}", illisible},
      {"un caractère après", t + "x", illisible},
      {"marque d'ordre des octets", "\xEF\xBB\xBF" + t, illisible},
      {"UTF-8 invalide dans un texte", remplacer(t, "\"format\"", "\"form\xC3\x28t\""), illisible},
      {"version 2, le reste absent", R"({"format":"orvel-coffre","version":2})", inconnue},
      {"version 2, le reste autrement", remplacer(t, "\"version\":1", "\"version\":2,\"acces\":[]"), inconnue},
      {"version 4294967295", remplacer(t, "\"version\":1", "\"version\":4294967295"), inconnue},
      {"version 4294967296", remplacer(t, "\"version\":1", "\"version\":4294967296"), illisible},
      {"version en texte", remplacer(t, "\"version\":1", "\"version\":\"1\""), illisible},
      {"version 1.0", remplacer(t, "\"version\":1", "\"version\":1.0"), illisible},
      {"version -1", remplacer(t, "\"version\":1", "\"version\":-1"), illisible},
      {"version absente", remplacer(t, "\"version\":1,", ""), illisible},
      {"version répétée", remplacer(t, "\"version\":1", "\"version\":1,\"version\":1"), illisible},
      {"format en capitales", remplacer(t, "\"orvel-coffre\"", "\"ORVEL-COFFRE\""), illisible},
      {"format entouré d'espaces", remplacer(t, "\"orvel-coffre\"", "\" orvel-coffre\""), illisible},
      {"format absent", remplacer(t, "\"format\":\"orvel-coffre\",", ""), illisible},
      {"contenu répété", remplacer(t, "\"contenu\":", "\"contenu\":{},\"contenu\":"), illisible},
      {"sel répété", remplacer(t, "\"sel\":", "\"sel\":\"AAAAAAAAAAA=\",\"sel\":"), illisible},
      {"derivation absente", remplacer(t, "\"derivation\":", "\"autre\":"), illisible},
      {"secours absent", remplacer(t, "\"secours\":", "\"autre\":"), illisible},
      {"iterations en texte", remplacer(t, "\"iterations\":1", "\"iterations\":\"1\""), illisible},
      {"donnees en nombre", remplacer(t, "\"donnees\":\"", "\"donnees\":0,\"x\":\""), illisible},
      // Bounds: refused before any derivation (1 GiB and more would be paid otherwise).
      {"memoire_kio 1048577", avec([](Fichier& f) { f.derivation.memoireKio = 1048577; }), illisible},
      {"iterations 21", avec([](Fichier& f) { f.derivation.iterations = 21; }), illisible},
      {"parallelisme 9", avec([](Fichier& f) { f.derivation.parallelisme = 9; }), illisible},
      // Parameters Argon2id itself refuses.
      {"parallelisme 0", avec([](Fichier& f) { f.derivation.parallelisme = 0; }), illisible},
      {"iterations 0", avec([](Fichier& f) { f.derivation.iterations = 0; }), illisible},
      {"memoire 7 Kio", avec([](Fichier& f) { f.derivation.memoireKio = 7; }), illisible},
      {"moins de 8 Kio par voie", avec([](Fichier& f) { f.derivation = {15, 1, 2}; }), illisible},
      {"sel de 4 octets", avec([](Fichier& f) { f.motDePasse.sel = "AAAAAA=="; }), illisible},
      // Base64, canonical only.
      {"espace dans le sel", avec([](Fichier& f) { f.motDePasse.sel.insert(4, " "); }), illisible},
      {"saut de ligne dans le sel", avec([](Fichier& f) { f.motDePasse.sel.insert(4, "\n"); }), illisible},
      {"sel sans remplissage", avec([](Fichier& f) { f.motDePasse.sel.resize(22); }), illisible},
      {"bits inutilisés non nuls", avec([](Fichier& f) { f.motDePasse.sel[21] = 'B'; }), illisible},
      {"alphabet URL", avec([](Fichier& f) { f.motDePasse.sel = "-_-_-_-_-_-_-_-_-_-_-w=="; }), illisible},
      {"nonce de 23 octets", avec([](Fichier& f) { f.motDePasse.nonce = base64::encoder(std::vector<unsigned char>(23)); }), illisible},
      {"nonce du contenu de 25 octets", avec([](Fichier& f) { f.contenu.nonce = base64::encoder(std::vector<unsigned char>(25)); }), illisible},
      // Authentication.
      {"clé scellée altérée", avec([](Fichier& f) { f.motDePasse.cle[10] = f.motDePasse.cle[10] == 'A' ? 'B' : 'A'; }), refuse},
      {"clé de secours à la place du mot de passe", avec([](Fichier& f) { f.motDePasse = f.secours; }), refuse},
      {"clé scellée trop courte pour authentifier", avec([](Fichier& f) { f.motDePasse.cle = "AAAA"; }), refuse},
      {"clé authentifiée de 31 octets", avec([&](Fichier& f) { f.motDePasse.cle = scellerAutrement(f.motDePasse, cle31, etiquettes::motDePasse); }), illisible},
      {"contenu altéré", avec([](Fichier& f) { f.contenu.donnees[5] = f.contenu.donnees[5] == 'A' ? 'B' : 'A'; }), illisible},
      {"contenu scellé comme une clé", avec([&](Fichier& f) { f.contenu.donnees = f.motDePasse.cle; }), illisible},
      {"carte qui n'est pas un objet de textes", contenuAvecClair(c, R"({"a":1})"), illisible},
      {"carte en tableau", contenuAvecClair(c, "[]"), illisible},
      {"carte suivie d'autre chose", contenuAvecClair(c, R"({"a":"b"}x)"), illisible},
      {"secours abîmé : le mot de passe ouvre encore", avec([](Fichier& f) { f.secours = {"?", "!", "\"\\"}; }), ""},
      // The content's text, which a reader may leave in place, spelt otherwise.
      {"contenu écrit avec un échappement", [&] {
         const char premier = c.fichier.contenu.donnees[0];
         // Six characters for a backslash, u and four hex digits, plus the terminating NUL.
         char echappe[7];
         std::snprintf(echappe, sizeof echappe, "\\u%04x", static_cast<unsigned char>(premier));
         return remplacer(t, std::string("\"donnees\":\"") + premier, std::string("\"donnees\":\"") + echappe);
       }(), ""},
      {"caractère de contrôle dans le contenu", avec([](Fichier& f) { f.contenu.donnees.insert(8, "\x01"); }), illisible},
      {"guillemet échappé dans le contenu", avec([](Fichier& f) { f.contenu.donnees.insert(8, "\\\""); }), illisible},
      {"donnees répété", remplacer(t, "\"donnees\":", "\"donnees\":\"\",\"donnees\":"), illisible},
      // A content read in place only where the header proves it is the content's.
      {"contenu vide, un contenu valable dans un membre inconnu après",
       remplacer(t, "\"donnees\":\"", "\"donnees\":\"\"},\"autre\":{\"donnees\":\""), illisible},
      {"version 2, contenu en place abîmé", remplacer(remplacer(t, "\"version\":1", "\"version\":2"), "\"donnees\":\"", "\"donnees\":\"\x01"), illisible},
  };
  // Every case is run through both readers, which must agree on the same expected code.
  for (const auto& [nom, octets, attendu] : cas) {
    EXPECT_EQ(lireEtOuvrir(octets), attendu) << nom;
    EXPECT_EQ(lireEnPlaceEtOuvrir(octets), attendu) << nom;
  }
  // Shows that the in-place path really did keep the content in place for the file as written, so
  // the comparisons above exercised it.
  EXPECT_TRUE(format::lireFichierEnPlace(t).valeur().donneesEnPlace);
}

// The content opened in parts (tag on one thread, key stream on the other, Base64 in two halves)
// against the one-call decryption, across the sizes where blocks, groups and halves fall.
TEST(FormatDuCoffre, LeContenuOuvertEnPartiesCommeEnUnAppel) {
  const CoffreLeger c = fabriquerCoffre(motDePasse, "AAAAA", json::object());
  // Pieces of 196,608 bytes: the sizes around one and two of them, the tag astride or beyond.
  for (const std::size_t taille : {0, 1, 2, 3, 15, 16, 47, 48, 63, 64, 65, 127, 128, 191, 192, 1000, 65537, 196591,
                                   196592, 196600, 196608, 300001, 393216}) {
    // For sizes from 8 up, `{"a":"` and `"}` add 8 characters, so the text is exactly `taille`
    // bytes. Below 8, a run of braces is not a map, and both openings must fail together.
    const std::string clair = taille < 8 ? std::string(taille, '{') : "{\"a\":\"" + std::string(taille - 8, 'x') + "\"}";
    const auto f = format::lireFichier(contenuAvecClair(c, clair)).valeur();
    const auto texte = ouvrirContenuEnTexte(f.contenu, c.cle);
    const auto arbre = ouvrirContenu(f.contenu, c.cle);
    // The text path and the tree path must succeed or fail for the same sizes.
    ASSERT_EQ(texte.ok(), arbre.ok()) << taille;
    if (texte) {
      EXPECT_EQ(texte.valeur(), clair);
      // Between margins left for an envelope.
      EXPECT_EQ(ouvrirContenuEnTexte(f.contenu, c.cle, {3, 2}).valeur(), std::string(3, '\0') + clair + std::string(2, '\0'));
    }
    // Any byte of the tag or of the sealed bytes altered: refused.
    const auto scelle = base64::decoder(f.contenu.donnees).value();
    // Flips the first byte, a middle byte, the first tag byte, which sits 16 bytes from the end,
    // and the last byte. For size 0 the sealed bytes are just the tag, so the indices are 0, 8, 0
    // and 15.
    for (const std::size_t i : {std::size_t{0}, scelle.size() / 2, scelle.size() - 16, scelle.size() - 1}) {
      auto altere = scelle;
      altere[i] ^= 1;
      const ContenuScelle abime{f.contenu.nonce, base64::encoder(altere)};
      const auto refus = ouvrirContenuEnTexte(abime, c.cle);
      ASSERT_FALSE(refus) << taille << " " << i;
      EXPECT_EQ(refus.erreur(), Erreur::FichierIllisible);
    }
  }
}

// `lireFichier` alone performs no Argon2id derivation, so the largest allowed parameters can be
// tested for acceptance without paying their memory and time.
TEST(FormatDuCoffre, BornesAccepteesSansDeriver) {
  const CoffreLeger c = fabriquerCoffre(motDePasse, "AAAAA", json::object());
  Fichier f = c.fichier;
  f.derivation = {memoireKioMaximale, iterationsMaximales, parallelismeMaximal};
  EXPECT_TRUE(format::lireFichier(format::ecrireFichier(f)).ok());
}

// The plain bytes a file seals, decrypted by hand.
std::string clairDe(const std::string& octets, const CleSecrete& cle) {
  const auto f = format::lireFichier(octets);
  if (!f) return "illisible";
  const auto nonce = base64::decoder(f.valeur().contenu.nonce).value();
  auto scelle = base64::decoder(f.valeur().contenu.donnees).value();
  // The plain bytes are the sealed length less the 16-byte tag.
  std::string clair(scelle.size() - 16, '\0');
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(clair.data()), nullptr, nullptr,
                                                 scelle.data(), scelle.size(), octetsDe(etiquettes::contenu).data(),
                                                 etiquettes::contenu.size(), nonce.data(), cle.data()) != 0)
    return "non authentifié";
  return clair;
}

// A canonical map's text is sealed as it is: the same plain bytes a save from the tree seals, and
// read back, the same text the page was answered until now.
TEST(FormatDuCoffre, LaCarteCanoniqueEstScelleeTelleQuelleEtRelueALIdentique) {
  const CoffreLeger c = fabriquerCoffre(motDePasse, "AAAAA", json::object());
  const std::string longue(5000, 'x');
  // Keys given out of order, quotes, control characters, non-ASCII keys, text that looks like
  // JSON, a NUL byte and a 5000-character value. Each must survive canonical serialisation.
  const json cartes[] = {
      json::object(),
      {{"z", "dernier"}, {"a", "premier \"cité\"\n\t\x01/é"}, {"É", ""}, {"B", "{\"x\":[1]}"}},
      {{"dnmade.fiches", "[" + longue + ",\"é\\\"😀\"]"}, {"\x7f", std::string("\0\x1f", 2)}, {"😀", "\xEF\xBC\x81"}},
  };
  for (const json& carte : cartes) {
    const auto ecrit = format::serialiserEntrees(carte);
    ASSERT_TRUE(ecrit);
    const std::string texte(ecrit.valeur().data(), ecrit.valeur().size());
    // The serialised text must itself pass the canonical check, since it is then sealed as it
    // stands.
    const auto canonique = format::CarteCanonique::verifier(texte);
    ASSERT_TRUE(canonique) << texte;
    const Fichier& f = c.fichier;
    // Built once from the checked text and once from the tree. Both must seal exactly the
    // serialised bytes.
    const auto depuisTexte = construireFichier(f.derivation, f.motDePasse, f.secours, c.cle, *canonique);
    const auto depuisArbre = construireFichier(f.derivation, f.motDePasse, f.secours, c.cle, carte);
    ASSERT_TRUE(depuisTexte && depuisArbre);
    EXPECT_EQ(clairDe(depuisTexte.valeur(), c.cle), texte);
    EXPECT_EQ(clairDe(depuisArbre.valeur(), c.cle), texte);
    // The rest of the file as a tree's save writes it.
    const auto lu = format::lireFichier(depuisTexte.valeur());
    ASSERT_TRUE(lu);
    // Parsing the built file and writing it back gives the same bytes, so the file follows the
    // compact form that `ecrireFichier` produces.
    EXPECT_EQ(format::ecrireFichier(lu.valeur()), depuisTexte.valeur());

    const auto relu = ouvrirContenuEnTexte(lu.valeur().contenu, c.cle);
    ASSERT_TRUE(relu);
    // The text read back, wrapped as a JSON result, must give the same envelope as the tree's
    // answer.
    EXPECT_EQ(Reponse::resultatJson(relu.valeur()).texteEnveloppe(), Reponse::resultat(carte).texteEnveloppe());
  }
}

// A map's text checked while it is sealed: the file a save of the checked text writes (one
// buffer reused from the longest map to the shortest); and nothing for any text the check refuses.
TEST(FormatDuCoffre, LaCarteVerifieePendantLeScellementDonneLeMemeFichierOuRien) {
  const CoffreLeger c = fabriquerCoffre(motDePasse, "AAAAA", json::object());
  // The content key is copied into a freshly allocated secret key, which the open vault then owns.
  auto cle = CleSecrete::allouer();
  ASSERT_TRUE(cle);
  std::copy_n(c.cle.data(), CleSecrete::taille, cle.valeur().data());
  CoffreOuvert coffre{c.fichier.derivation, c.fichier.motDePasse, c.fichier.secours, std::move(cle).valeur()};
  // Sealed a piece at a time: the tag across two pieces (a text of one piece less 8 bytes),
  // the encrypted bytes ending a piece, several pieces.
  const std::size_t morceau = format::octetsParMorceauScelle;
  // The maps run from longest to shortest so the one `tamponFichier` buffer is reused after
  // holding more. A value of `morceau - 8 - 8` makes a text of `morceau - 8` bytes, and one of
  // `morceau - 8` makes a text of exactly one piece.
  for (const json& carte : {json{{"dnmade.fiches", "[" + std::string(300000, 'x') + ",\"é\\\"😀\"]"}},
                            json{{"a", std::string(morceau - 8 - 8, 'y')}}, json{{"a", std::string(morceau - 8, 'z')}},
                            json{{"z", "dernier"}, {"a", "premier \"cité\"\n\t\x01/é"}, {"É", ""}}, json::object()}) {
    const std::string texte = carte.dump();
    const auto construit = construireFichierSiCanonique(coffre, texte);
    // Both the call and the check it reports must succeed for a map `dump()` wrote.
    ASSERT_TRUE(construit && *construit) << texte;
    EXPECT_EQ(clairDe(coffre.tamponFichier, c.cle), texte);
    const auto lu = format::lireFichier(coffre.tamponFichier);
    ASSERT_TRUE(lu);
    EXPECT_EQ(format::ecrireFichier(lu.valeur()), coffre.tamponFichier);
    // The rebuilt file keeps the vault's password access unchanged.
    EXPECT_EQ(lu.valeur().motDePasse, c.fichier.motDePasse);
  }
  // Refused texts: keys out of order, an unneeded escape, a non-string value, invalid UTF-8,
  // trailing space, an unclosed map and an empty text.
  for (const std::string texte : {R"({"b":"2","a":"1"})", R"({"a":"\u0041"})", R"({"a":1})", "{\"a\":\"\xC3\x28\"}",
                                  R"({"a":"b"} )", R"({"a":"b")", ""}) {
    EXPECT_FALSE(construireFichierSiCanonique(coffre, texte)) << texte;
  }
}

// A map written otherwise (by hand, or by another build) opens as before: the same answer text,
// the same refusals.
TEST(FormatDuCoffre, UneCarteEcriteAutrementSOuvreCommeAvant) {
  const CoffreLeger c = fabriquerCoffre(motDePasse, "AAAAA", json::object());
  // Texts a canonical writer would not produce: spacing, a duplicate key, escapes, a lone
  // surrogate, a number, invalid UTF-8, an array, trailing text, empty. Each is sealed directly
  // into an authentic file.
  for (const std::string clair : {R"( { "b" : "2" , "a":"\u00e9\/" } )", R"({"a":"1","a":"2"})", R"({"a":"\u0041"})",
                                  R"({"a":1})", R"({"a":"\ud800"})", "{\"a\":\"\xC3\x28\"}", "[]", R"({"a":"b"}x)", ""}) {
    const auto f = format::lireFichier(contenuAvecClair(c, clair));
    ASSERT_TRUE(f);
    const auto arbre = ouvrirContenu(f.valeur().contenu, c.cle);
    const auto texte = ouvrirContenuEnTexte(f.valeur().contenu, c.cle);
    ASSERT_EQ(texte.ok(), arbre.ok()) << clair;
    if (!arbre) {
      // Where the tree opening fails, the text opening must fail with the same error code.
      EXPECT_EQ(texte.erreur(), arbre.erreur()) << clair;
      continue;
    }
    EXPECT_EQ(Reponse::resultatJson(texte.valeur()).texteEnveloppe(), Reponse::resultat(arbre.valeur()).texteEnveloppe())
        << clair;
    // Margins {2, 1} add two NUL bytes before the text and one after it.
    EXPECT_EQ(ouvrirContenuEnTexte(f.valeur().contenu, c.cle, {2, 1}).valeur(), std::string(2, '\0') + texte.valeur() + '\0')
        << clair;
  }
}

TEST(FormatDuCoffre, EcritCompactDansLOrdreEtRelitLaMemeCarte) {
  const json entrees = {{"z", "dernier"}, {"a", "premier \"cité\"\n\t\x01/é"}, {"É", ""}, {"B", "{\"x\":[1]}"}};
  const CoffreLeger c = fabriquerCoffre(motDePasse, "AAAAA", entrees);
  // The file must start with the header members in this exact order and the light derivation
  // values, up to the opening of the password salt.
  EXPECT_EQ(c.octets.rfind(R"({"format":"orvel-coffre","version":1,"derivation":{"memoire_kio":64,"iterations":1,"parallelisme":1},"acces":{"mot_de_passe":{"sel":")", 0), 0u);
  // No space or newline anywhere: the file is written compact.
  EXPECT_EQ(c.octets.find_first_of(" \n"), std::string::npos);

  auto clair = format::serialiserEntrees(entrees);
  ASSERT_TRUE(clair);
  EXPECT_EQ(std::string(clair.valeur().begin(), clair.valeur().end()),
            "{\"B\":\"{\\\"x\\\":[1]}\",\"a\":\"premier \\\"cité\\\"\\n\\t\\u0001/é\",\"z\":\"dernier\",\"É\":\"\"}");

  auto fichier = format::lireFichier(c.octets);
  ASSERT_TRUE(fichier);
  auto ouvert = ouvrirFichier(fichier.valeur(), Acces::MotDePasse, octetsDe(motDePasse));
  ASSERT_TRUE(ouvert);
  // Opening with the password gives back the same map that was written.
  EXPECT_EQ(ouvert.valeur().entrees, entrees);

  // A second write of the same map: a fresh nonce, the same ways in.
  auto autre = construireFichier(c.fichier.derivation, c.fichier.motDePasse, c.fichier.secours, c.cle, entrees);
  ASSERT_TRUE(autre);
  auto relu = format::lireFichier(autre.valeur());
  ASSERT_TRUE(relu);
  // Each write draws a new nonce, so the sealed content differs even for the same map and key.
  EXPECT_NE(relu.valeur().contenu.nonce, c.fichier.contenu.nonce);
  EXPECT_NE(relu.valeur().contenu.donnees, c.fichier.contenu.donnees);
  // The derivation and both accesses are copied over, so the same password and recovery key still
  // open the new file.
  EXPECT_EQ(relu.valeur().derivation, c.fichier.derivation);
  EXPECT_EQ(relu.valeur().motDePasse, c.fichier.motDePasse);
  EXPECT_EQ(relu.valeur().secours, c.fichier.secours);
}

}  // namespace
}  // namespace orvel

namespace orvel {
namespace {

// Compares the coder with libsodium's original-alphabet, padded variant for every length from 0 to
// 70.
TEST(Base64, CommeLibsodiumEtSeulementSousSaFormeCanonique) {
  std::vector<unsigned char> octets(70);
  randombytes_buf(octets.data(), octets.size());
  for (std::size_t n = 0; n <= octets.size(); ++n) {
    const std::span<const unsigned char> debut(octets.data(), n);
    std::string attendu(sodium_base64_ENCODED_LEN(n, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(attendu.data(), attendu.size(), debut.data(), n, sodium_base64_VARIANT_ORIGINAL);
    // `sodium_base64_ENCODED_LEN` counts the terminating NUL, which is dropped before comparing.
    attendu.pop_back();
    EXPECT_EQ(coffre::base64::encoder(debut), attendu);
    EXPECT_EQ(coffre::base64::decoder(attendu), std::vector<unsigned char>(debut.begin(), debut.end()));
  }
  // Long enough for the blocks the coder takes at once, with a character out of the alphabet at
  // every place.
  std::vector<unsigned char> long_(300);
  randombytes_buf(long_.data(), long_.size());
  // Lengths 70, 93 and so on up to 300, in steps of 23. At each, every single character is
  // replaced in turn and the decode must fail.
  for (std::size_t n = 70; n <= long_.size(); n += 23) {
    std::string attendu(sodium_base64_ENCODED_LEN(n, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(attendu.data(), attendu.size(), long_.data(), n, sodium_base64_VARIANT_ORIGINAL);
    attendu.pop_back();
    EXPECT_EQ(coffre::base64::encoder({long_.data(), n}), attendu);
    EXPECT_EQ(coffre::base64::decoder(attendu), std::vector<unsigned char>(long_.begin(), long_.begin() + n));
    for (std::size_t i = 0; i < attendu.size(); ++i) {
      std::string abime = attendu;
      // Odd places get '-' from the URL alphabet. Even places get the byte 0xC3, which is outside
      // ASCII.
      abime[i] = i % 2 ? '-' : '\xC3';
      EXPECT_FALSE(coffre::base64::decoder(abime)) << n << " " << i;
    }
  }
  // Every byte value at places across the blocks the decoder takes at once: only the alphabet read.
  std::string bloc = coffre::base64::encoder(long_);
  for (const std::size_t i : {std::size_t{0}, std::size_t{1}, std::size_t{15}, std::size_t{16}, std::size_t{31},
                              std::size_t{32}, std::size_t{100}, bloc.size() - 5})
    for (int c = 0; c < 256; ++c) {
      std::string abime = bloc;
      abime[i] = static_cast<char>(c);
      const bool alphabet =
          (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
      // Decoding succeeds exactly when the substituted byte is one of the 64 characters of the
      // original alphabet.
      EXPECT_EQ(coffre::base64::decoder(abime).has_value(), alphabet) << i << " " << c;
    }
  // Refused: lengths that are not a multiple of 4, padding out of place or alone, non-zero unused
  // bits as in "AB==", trailing space, a newline, URL characters and a non-ASCII character.
  for (const char* refuse : {"A", "AA", "AAA", "A===", "====", "AA=A", "AB==", "AAB=", "AA==AAAA", "AAAA ", "AA\nAA",
                             "AA-_", "AA\xC3\xA9"})
    EXPECT_FALSE(coffre::base64::decoder(refuse)) << refuse;
}

}  // namespace
}  // namespace orvel
