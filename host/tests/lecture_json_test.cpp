#include <gtest/gtest.h>

#include <string>

#include "coffre/lecture_json.hpp"
#include "commandes/reponse.hpp"

namespace orvel {
namespace {

using coffre::lecture_json::analyserValeur;
using nlohmann::json;

// The fast reader stands in for the general-purpose one on every call: same values, same refusals.
TEST(LectureJson, LitCommeLAnalyseurGeneral) {
  const std::string longue(37, 'a');
  const std::vector<std::string> textes = {
      R"({"nom":"enregistrer_coffre","arguments":{"entrees":{"a":"x","b":"{\"y\":[1,2]}"}}})",
      R"([1, -1, 0, -0, 18446744073709551615, 18446744073709551616, -9223372036854775808, -9223372036854775809])",
      R"([1.5, -2e3, 1E-400, 0.1e+2])",
      R"({"a":1,"a":{"b":2}})",
      R"({"a":{"b":2},"a":3})",
      R"("\u00e9\ud83d\ude00\/\b\f\n\r\t\"\\")",
      "\"" + longue + "\\n" + longue + "é" + longue + "\"",
      " \t\n{ \"x\" : [ true , false , null ] } \r\n",
      "{}", "[]", "\"\"", "0",
      // refused by both
      R"("\ud800")", R"("\udc00x")", "\"a\x01\"", "\"\xC3\x28\"", "\"\xED\xA0\x80\"", "\"" + longue + "\xFF\"",
      "[1e400]", "[01]", "[1.]", "[.5]", "[+1]", "[1e]", "-", "[1,]", "{\"a\":1,}", "{\"a\"}", "{1:2}", "[] x", "", "nul",
      "\"" + longue, R"("\x")", R"("\u12G4")",
  };
  for (const auto& texte : textes) {
    const json attendu = json::parse(texte, nullptr, false);
    const auto lu = analyserValeur(texte, 256);
    if (attendu.is_discarded()) {
      EXPECT_FALSE(lu) << texte;
      continue;
    }
    ASSERT_TRUE(lu) << texte;
    EXPECT_EQ(*lu, attendu) << texte;
    EXPECT_EQ(lu->dump(), attendu.dump()) << texte;  // the same number types too
  }
}

TEST(LectureJson, BorneLaProfondeur) {
  const auto imbrique = [](int n) { return std::string(n, '[') + std::string(n, ']'); };
  EXPECT_TRUE(analyserValeur(imbrique(256), 256));
  EXPECT_FALSE(analyserValeur(imbrique(257), 256));
  EXPECT_FALSE(analyserValeur(std::string(100000, '['), 256));
}

// Every special byte at every place around the eight-byte words the writer and reader skip.
TEST(LectureJson, EcritEtRelitChaqueCaractereAEchapperAChaquePlace) {
  for (const char special : {'"', '\\', '\n', '\x01', '\x1f', '\t'}) {
    for (std::size_t place = 0; place < 20; ++place) {
      std::string texte = std::string(19, 'x') + "é";
      texte.insert(place, 1, special);
      std::string ecrit;
      coffre::lecture_json::ecrireTexte(ecrit, texte);
      EXPECT_EQ(ecrit, json(texte).dump()) << place;
      const auto relu = analyserValeur(ecrit, 1);
      ASSERT_TRUE(relu) << place;
      EXPECT_EQ(*relu, texte) << place;
    }
  }
}

// The envelope written from the value is the text the tree copy gave, invalid UTF-8 replaced alike.
TEST(Reponse, TexteEnveloppeCommeLaCopieOrdonnee) {
  const json valeur = {{"z", "fin\n"}, {"a", {1, -2, 2.5, nullptr, true, "\xC3\x28"}}, {"\xFF", "é\"\\"}};
  for (const Reponse& r : {Reponse::resultat(valeur), Reponse::resultat(nullptr), Reponse::rejet(Erreur::Interne),
                           Reponse::refuse("refus « x »"),
                           Reponse::resultatOrdonne(nlohmann::ordered_json{{"z", 1}, {"a", 2}})}) {
    EXPECT_EQ(r.texteEnveloppe(), r.enveloppe().dump(-1, ' ', false, json::error_handler_t::replace));
    EXPECT_EQ(r.texteEnveloppe("\"id\":7,"),
              "{\"id\":7," + r.enveloppe().dump(-1, ' ', false, json::error_handler_t::replace).substr(1));
  }
}

}  // namespace
}  // namespace orvel
