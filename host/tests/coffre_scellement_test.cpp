/*
 * Checks the vault's key-sealing primitives below the command layer: how a typed recovery code is
 * normalised, how password length is counted, and that Argon2id gives the same bytes through both
 * implementations the host can call. It also checks that a sealed key opens only with the secret
 * and label it was sealed with. The sealing tests use the light derivation parameters from
 * coffre_outils.hpp so each derivation stays cheap. Only the comparison of the two implementations
 * pays for the written parameters.
 */
#include <argon2.h>
#include <sodium.h>

#include <regex>

#include "coffre/argon2id.hpp"
#include "coffre_outils.hpp"

namespace orvel {
namespace {

using namespace coffre;

// Copies the normalised secret out of its TexteSecret into a plain string so EXPECT_EQ can compare
// and print it.
std::string normalise(std::string_view code) {
  const TexteSecret s = normaliserCodeSecours(code);
  return std::string(s.begin(), s.end());
}

TEST(CodeDeSecours, NormalisationCaractereParCaractere) {
  const struct {
    const char* tape;
    const char* secret;
  } cas[] = {
      {"ABCDE-FGHJK-MNPQR-STVWX", "ABCDEFGHJKMNPQRSTVWX"},
      {"abcde fghjk\tmnpqr\nstvwx", "ABCDEFGHJKMNPQRSTVWX"},
      {"  o0Oo1-iIlL  ", "000011111"},
      {"ı", "1"},                              // dotless i: its upper case is I
      {"ß", "SS"},                             // full mapping: one character gives two
      {"ﬁ", "F1"},                             // ligature fi → FI → F1
      {"a\u00A0b\u3000c\u2009d\u0085e\u200Af\u202Fg\u205Fh\u1680j\u2028k\u2029m", "ABCDEFGHJKM"},
      {"\u200B", "\u200B"},                    // zero width space is not White_Space
      {"u", "U"},                              // stays U, opens nothing
      {"é", "É"},
      {"–", "–"},                              // only the hyphen-minus is dropped
  };
  for (const auto& [tape, secret] : cas) EXPECT_EQ(normalise(tape), secret) << tape;
}

// Length is counted in Unicode scalar values, not bytes: seven é are 14 bytes and still too short,
// while eight four-byte emoji pass. Eight spaces pass, so only the count matters. creerAcces
// refuses the same short input with MotDePasseTropCourt.
TEST(MotDePasse, HuitCaracteresCompterEnValeursScalaires) {
  EXPECT_TRUE(motDePasseAcceptable("        "));
  EXPECT_TRUE(motDePasseAcceptable("éééééééé"));
  EXPECT_FALSE(motDePasseAcceptable("ééééééé"));  // 14 bytes, 7 characters
  EXPECT_FALSE(motDePasseAcceptable("1234567"));
  EXPECT_TRUE(motDePasseAcceptable("😀😀😀😀😀😀😀😀"));
  EXPECT_EQ(creerAcces("ééééééé").erreur(), Erreur::MotDePasseTropCourt);
}

// RFC 9106, section 5.3: the reference library as the host calls it.
TEST(Argon2id, VecteurDeLaRfc9106) {
  std::array<uint8_t, 32> mot, tag{};
  std::array<uint8_t, 16> sel;
  std::array<uint8_t, 8> secret;
  std::array<uint8_t, 12> donnees;
  mot.fill(1), sel.fill(2), secret.fill(3), donnees.fill(4);
  // The context form of the reference library is used because the vector needs its secret and
  // associated-data fields, which the simple hashing helpers do not take.
  argon2_context ctx{};
  ctx.out = tag.data(), ctx.outlen = tag.size();
  ctx.pwd = mot.data(), ctx.pwdlen = mot.size();
  ctx.salt = sel.data(), ctx.saltlen = sel.size();
  ctx.secret = secret.data(), ctx.secretlen = secret.size();
  ctx.ad = donnees.data(), ctx.adlen = donnees.size();
  ctx.t_cost = 3, ctx.m_cost = 32, ctx.lanes = 4, ctx.threads = 4;
  ctx.version = ARGON2_VERSION_13;
  ASSERT_EQ(argon2_ctx(&ctx, Argon2_id), ARGON2_OK);
  // 65 characters: two hex digits for each of the 32 tag bytes, plus the terminating null that
  // sodium_bin2hex writes.
  std::array<char, 65> hex;
  sodium_bin2hex(hex.data(), hex.size(), tag.data(), tag.size());
  EXPECT_STREQ(hex.data(), "0d640df58d78766c08c037a34a8b53c9d01ef0452d75b65eb52520e96b01e659");
}

TEST(Argon2id, LesDeuxImplementationsDonnentLesMemesOctets) {
  const std::string secret = "mot de passe é";
  std::array<unsigned char, 16> sel;
  // A fresh random salt on each run, so the two backends must agree on salts in general, not on
  // one fixed value.
  randombytes_buf(sel.data(), sel.size());
  // The written parameters once (the case that matters), and a small set.
  for (const ParametresDerivation p : {parametresEcrits, ParametresDerivation{64, 2, 1}}) {
    // The same password, salt and parameters go through each backend named explicitly, and the
    // results are compared byte for byte.
    auto sodium = argon2id::deriver(octetsDe(secret), sel, p, argon2id::Implementation::Sodium);
    auto reference = argon2id::deriver(octetsDe(secret), sel, p, argon2id::Implementation::Reference);
    ASSERT_TRUE(sodium && reference);
    EXPECT_TRUE(sodium.valeur() == reference.valeur()) << p.memoireKio;
  }
  // Several lanes go to the reference library, a salt other than 16 bytes too.
  EXPECT_TRUE(argon2id::deriver(octetsDe(secret), sel, {64, 1, 8}).ok());
  // No implementation is named for these two calls, so deriver chooses the route itself; only
  // success is checked, not the bytes.
  EXPECT_TRUE(argon2id::deriver(octetsDe(secret), std::span(sel).first(8), {64, 1, 1}).ok());
}

// Sealing one key twice under one secret must differ in salt, nonce and sealed bytes. The sealed
// key opens only under the label it was sealed with: the recovery and content labels give
// AccesRefuse.
TEST(Scellement, UneEtiquetteNOuvrePasCeQuUneAutreAScelle) {
  auto cle = CleSecrete::aleatoire();
  const std::string secret = "secret commun";
  auto a = scellerCle(cle.valeur(), octetsDe(secret), etiquettes::motDePasse, test::parametresLegers);
  auto b = scellerCle(cle.valeur(), octetsDe(secret), etiquettes::motDePasse, test::parametresLegers);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a.valeur().sel, b.valeur().sel);
  EXPECT_NE(a.valeur().nonce, b.valeur().nonce);
  EXPECT_NE(a.valeur().cle, b.valeur().cle);
  auto ouverte = ouvrirCle(a.valeur(), octetsDe(secret), etiquettes::motDePasse, test::parametresLegers);
  ASSERT_TRUE(ouverte);
  EXPECT_TRUE(ouverte.valeur() == cle.valeur());
  EXPECT_EQ(ouvrirCle(a.valeur(), octetsDe(secret), etiquettes::secours, test::parametresLegers).erreur(),
            Erreur::AccesRefuse);
  EXPECT_EQ(ouvrirCle(a.valeur(), octetsDe(secret), etiquettes::contenu, test::parametresLegers).erreur(),
            Erreur::AccesRefuse);
  // The label lengths are pinned at compile time, so an edit to a label's text that changes its
  // length fails the build.
  static_assert(etiquettes::motDePasse.size() == 34 && etiquettes::secours.size() == 29 &&
                etiquettes::contenu.size() == 23);
}

// Each twenty-symbol code has four dash-separated groups of five, drawn from a 32-symbol alphabet
// without I, L, O and U. The access also carries the parameters written to new files and the key
// sealed under that code. Normalising the printed code and opening with it must give back the same
// key.
TEST(Scellement, CreerLesAccesDonneUnCodeDeVingtSymbolesQuiOuvre) {
  auto acces = creerAcces("huit car");
  ASSERT_TRUE(acces);
  const NouveauxAcces& a = acces.valeur();
  EXPECT_TRUE(std::regex_match(a.codeSecours, std::regex("([0-9A-HJKMNP-TV-Z]{5}-){3}[0-9A-HJKMNP-TV-Z]{5}")))
      << a.codeSecours;
  EXPECT_EQ(a.derivation, parametresEcrits);
  const TexteSecret code = normaliserCodeSecours(a.codeSecours);
  auto cle = ouvrirCle(a.secours, octetsDe(code), etiquettes::secours, a.derivation);
  ASSERT_TRUE(cle);
  EXPECT_TRUE(cle.valeur() == a.cle);
}

}  // namespace
}  // namespace orvel
