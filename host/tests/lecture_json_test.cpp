#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "coffre/format.hpp"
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

// The check run on a text still being written, revealed one byte at a time by another thread, or
// given up midway: every byte it reads must already be there, and a stop ends it.
bool canoniqueEnFlux(const std::string& texte, std::size_t abandonA = std::string::npos) {
  std::string ecrit(texte.size(), '\0');
  std::atomic<std::size_t> disponibles{0};
  std::jthread ecrivain([&] {
    for (std::size_t i = 0; i < texte.size(); ++i) {
      if (i == abandonA) {
        disponibles.store(coffre::lecture_json::abandon, std::memory_order_release);
        disponibles.notify_all();
        return;
      }
      ecrit[i] = texte[i];
      disponibles.store(i + 1, std::memory_order_release);
      disponibles.notify_all();
    }
  });
  return coffre::lecture_json::estCarteCanonique(ecrit, disponibles);
}

// A map's text is taken as canonical exactly when reading it and writing it back, as every save
// did until now, gives the same bytes: only then may a save seal the text as it came.
TEST(LectureJson, CarteCanoniqueExactementQuandLaReecritureRedonneLeTexte) {
  const std::string longue(40, 'a');
  const std::vector<std::string> textes = {
      "{}", R"({"a":"1"})", R"({"a":"","b":"x"})", R"({"dnmade.fiches":"[{\"id\":\"f0\"}]","orvel.identite":"{}"})",
      R"({"a":"\"\\\b\f\n\r\t\u0000\u0001\u001f"})", "{\"a\":\"\x7f é 😀 \xEF\xBF\xBF\"}", R"({"\u0001":"x","a":"y"})",
      R"({"\"":"x","#":"y"})",                       // the decoded names are in order, not their spellings
      R"({"#":"y","\"":"x"})",
      "{\"\xEF\xBC\x81\":\"x\",\"\xF0\x9F\x98\x80\":\"y\"}",  // byte order, not UTF-16 order
      "{\"\xF0\x9F\x98\x80\":\"y\",\"\xEF\xBC\x81\":\"x\"}",
      "{\"a\":\"" + longue + "\\\"" + longue + "é" + longue + "\"}",
      // written otherwise, or not a map
      R"({"b":"1","a":"2"})", R"({"a":"1","a":"2"})", R"({"a":"1","a":"1"})", R"({ "a":"1"})", R"({"a" :"1"})",
      R"({"a":"1"} )", " {}", R"({"a":"\/"})", R"({"a":"\u0041"})", R"({"a":"\u001F"})", R"({"a":"\u0008"})",
      R"({"a":"\u000a"})", R"({"a":"\u00e9"})", R"({"a":"\ud83d\ude00"})", R"({"a":"\ud800"})", "{\"a\":\"\xC3\x28\"}",
      "{\"a\":\"\xED\xA0\x80\"}", "{\"a\":\"x\x01\"}", R"({"a":1})", R"({"a":null})", R"({"a":{"b":"c"}})",
      R"({"a":["1"]})", R"({"a":1e400})", R"(["a"])", R"("a")", "{", R"({"a":"1",})", R"({,})", "", R"({"a":"1"}{})",
  };
  for (const auto& texte : textes) {
    const auto lu = coffre::lecture_json::analyserObjetDeTextes(texte);
    bool reecrit = false;
    if (lu) {
      auto ecrit = coffre::format::serialiserEntrees(*lu);
      reecrit = ecrit && std::string_view(ecrit.valeur().data(), ecrit.valeur().size()) == texte;
    }
    EXPECT_EQ(coffre::lecture_json::estCarteCanonique(texte), reecrit) << texte;
    EXPECT_EQ(canoniqueEnFlux(texte), reecrit) << texte;
    EXPECT_EQ(coffre::format::CarteCanonique::verifier(texte).has_value(), reecrit) << texte;
    if (reecrit) {
      EXPECT_FALSE(canoniqueEnFlux(texte, texte.size() / 2)) << texte;
    }
  }
}

// Members read one by one agree with the whole value read at once, refusals included.
TEST(LectureJson, MembresCommeLaValeurEntiere) {
  const std::vector<std::string> textes = {
      R"({"id":1,"commande":"enregistrer_coffre","arguments":{"entrees":{"a":"x"}}})",
      R"( { "a" : [ 1 , {"b":2} ] , "c":"\u00e9\ud83d\ude00", "d":-0.5e-3, "e":true, "f":null, "g":{} } )",
      R"({"a":1,"a":{"b":2}})", R"({"a":{"b":2},"a":1})", R"({"a":{"b":{"c":[]},"b":3}})", "{}", R"({"a":18446744073709551616})",
      R"([1])", R"("a")", "1", R"({"a":1e400})", R"({"a":"\ud800"})", "{\"a\":\"\xC3\x28\"}", R"({"a":[1,]})",
      R"({"a":1} x)", R"({"a":01})", R"({"a"})", "",
      "{\"a\":" + std::string(255, '[') + std::string(255, ']') + "}",
      "{\"a\":" + std::string(256, '[') + std::string(256, ']') + "}",
      "{\"a\":{\"b\":" + std::string(254, '[') + std::string(254, ']') + "}}",
      "{\"a\":{\"b\":" + std::string(255, '[') + std::string(255, ']') + "}}",
  };
  for (const auto& texte : textes) {
    const auto entier = analyserValeur(texte, 256);
    const auto membres = coffre::lecture_json::analyserMembres(texte, 256);
    ASSERT_EQ(membres.has_value(), entier && entier->is_object()) << texte;
    if (!membres) continue;
    json relu = json::object();
    for (const auto& [nom, valeur] : *membres) relu[nom] = analyserValeur(valeur, 255).value();
    EXPECT_EQ(relu.dump(), entier->dump()) << texte;
    // The members of one member read in the same pass.
    for (const auto& [nom, valeur] : *membres) {
      const auto avecInterieur = coffre::lecture_json::analyserMembres(texte, 256, nom);
      ASSERT_TRUE(avecInterieur) << texte;
      const json& interieur = (*entier)[nom];
      ASSERT_EQ(avecInterieur->second.has_value(), interieur.is_object()) << texte << " " << nom;
      if (!interieur.is_object()) continue;
      json reluInterieur = json::object();
      for (const auto& [n, v] : *avecInterieur->second) reluInterieur[n] = analyserValeur(v, 254).value();
      EXPECT_EQ(reluInterieur.dump(), interieur.dump()) << texte;
    }
  }
}

// The map of a save only stepped over: for a valid call, the same members and the same text for
// the map as the strict reading, wherever its escapes fall against the 64-byte blocks; for an
// invalid map, a reading that says it did not check it; only the first such map is stepped over.
TEST(LectureJson, LaCarteSauteeEstCelleQueLaLectureStricteDelimite) {
  std::vector<std::string> cartes = {R"({"a":"x\"}\\","b":"{[","c":"\\\\\""})", "{}", R"({"a":{"b":["}"]}})"};
  for (std::size_t decalage = 0; decalage < 70; ++decalage)
    for (const char* fin : {R"(\"")", R"(\\")", R"(\\\"")", R"(\\\\")"})
      cartes.push_back("{\"a\":\"" + std::string(decalage, 'x') + fin + std::string(decalage % 3, 'y') + "\"}");
  for (const auto& carte : cartes) {
    const std::string appel = R"({"id":1,"arguments":{"entrees":)" + carte + R"(,"jeton":true},"commande":"c"})";
    const auto strict = coffre::lecture_json::analyserMembres(appel, 256, "arguments");
    std::optional<std::string_view> sautee;
    const auto rapide = coffre::lecture_json::analyserMembres(appel, 256, "arguments", "entrees", sautee);
    ASSERT_EQ(rapide.has_value(), strict.has_value()) << appel;
    if (!strict) continue;
    EXPECT_EQ(rapide->first, strict->first) << appel;
    EXPECT_EQ(rapide->second, strict->second) << appel;
    ASSERT_TRUE(sautee) << appel;
    EXPECT_EQ(*sautee, carte);
  }
  const std::string invalide = R"({"arguments":{"entrees":{"a":1,}}})";
  std::optional<std::string_view> sautee;
  EXPECT_FALSE(coffre::lecture_json::analyserMembres(invalide, 256, "arguments"));
  EXPECT_TRUE(coffre::lecture_json::analyserMembres(invalide, 256, "arguments", "entrees", sautee));
  EXPECT_EQ(sautee, R"({"a":1,})");
  const std::string deux = R"({"arguments":{"entrees":{"a":"1"},"entrees":{"a":1,}}})";
  EXPECT_FALSE(coffre::lecture_json::analyserMembres(deux, 256, "arguments", "entrees", sautee));
  EXPECT_EQ(sautee, R"({"a":"1"})");
  // Elsewhere than in the inner object, a member of that name is read strictly.
  EXPECT_FALSE(coffre::lecture_json::analyserMembres(R"({"entrees":{"a":1,}})", 256, "arguments", "entrees", sautee));
  EXPECT_FALSE(sautee);
}

// The envelope written from the value is the text the tree copy gave, invalid UTF-8 replaced alike.
TEST(Reponse, TexteEnveloppeCommeLaCopieOrdonnee) {
  const json valeur = {{"z", "fin\n"}, {"a", {1, -2, 2.5, nullptr, true, "\xC3\x28"}}, {"\xFF", "é\"\\"}};
  for (const Reponse& r : {Reponse::resultat(valeur), Reponse::resultat(nullptr), Reponse::rejet(Erreur::Interne),
                           Reponse::refuse("refus « x »"),
                           Reponse::resultatOrdonne(nlohmann::ordered_json{{"z", 1}, {"a", 2}}),
                           Reponse::resultatJson(R"({"a":"é\n","b":"{\"c\":1}"})")}) {
    EXPECT_EQ(r.texteEnveloppe(), r.enveloppe().dump(-1, ' ', false, json::error_handler_t::replace));
    EXPECT_EQ(r.texteEnveloppe("\"id\":7,"),
              "{\"id\":7," + r.enveloppe().dump(-1, ' ', false, json::error_handler_t::replace).substr(1));
  }
}

}  // namespace
}  // namespace orvel
