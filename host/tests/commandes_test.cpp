/*
 * Tests the command layer: the table of commands and the keys each expects, the `executer`
 * dispatcher run against a test `Banc` over a temporary data folder, the `Executeur` that parses
 * whole bridge messages, the line-by-line orvel-commandes program, and the address allow-list.
 * Each test builds its own DossierTemporaire and Banc, so tests share no state. Many checks also
 * assert a side effect: a refused call must leave the data folder uncreated or the vault file byte
 * for byte as it was.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "coffre/format.hpp"
#include "commandes/adresses.hpp"
#include "commandes/executeur.hpp"
#include "commandes/table.hpp"
#include "base/fichiers.hpp"
#include "coffre_outils.hpp"
#include "outils_test.hpp"

namespace orvel {
namespace {

namespace fs = std::filesystem;
using test::Banc;
using test::DossierTemporaire;

TEST(TableDesCommandes, PorteLesDixSeptCommandesAvecLeursCles) {
  // Keys are compared as ordered vectors, so renaming, adding or reordering an argument in the
  // table fails here, not only removing a command.
  const std::vector<std::pair<std::string, std::vector<std::string>>> attendues = {
      {"etat_coffre", {}},
      {"creer_coffre", {"motDePasse"}},
      {"ouvrir_coffre", {"motDePasse"}},
      {"ouvrir_coffre_par_secours", {"codeSecours", "nouveauMotDePasse"}},
      {"lire_coffre", {}},
      {"enregistrer_coffre", {"entrees"}},
      {"changer_mot_de_passe", {"ancienMotDePasse", "nouveauMotDePasse"}},
      {"lister_sauvegardes", {}},
      {"restaurer_sauvegarde", {"nom"}},
      {"exporter_coffre", {}},
      {"installer_coffre", {}},
      {"ouvrir_fichier_echange", {}},
      {"enregistrer_fichier_protege", {"nomPropose", "texte", "motDePasse"}},
      {"proteger_texte_echange", {"texte", "motDePasse"}},
      {"dechiffrer_fichier_echange", {"fichier", "motDePasse"}},
      {"enregistrer_fichier", {}},
      {"ouvrir_dernier_export", {}},
  };
  for (const auto& [nom, cles] : attendues) {
    const DefinitionCommande* def = trouverCommande(nom);
    ASSERT_NE(def, nullptr) << nom;
    std::vector<std::string> reelles;
    for (const auto& a : def->arguments) reelles.emplace_back(a.cle);
    EXPECT_EQ(reelles, cles) << nom;
  }
  // enregistrer_fichier is the listed command checked for corpsOctets; the byte-body test below
  // expects every command it tries to refuse bytes.
  EXPECT_TRUE(trouverCommande("enregistrer_fichier")->corpsOctets);
}

TEST(Pont, RefuseLesAppelsMalFormesAvantLaCommande) {
  DossierTemporaire d;
  Banc banc(d.chemin() / "fr.orvel.app");
  // One case per way a call can be malformed: an unknown name, a missing key, a number where text
  // is expected, a map with a non-text value, an array for a map, and an array in place of the
  // arguments object.
  const struct {
    const char* nom;
    json arguments;
  } cas[] = {
      {"commande_inexistante", json::object()},
      {"creer_coffre", json::object()},
      {"creer_coffre", {{"motDePasse", 12345678}}},
      {"enregistrer_coffre", {{"entrees", {{"a", "x"}, {"b", 3}}}}},
      {"enregistrer_coffre", {{"entrees", json::array()}}},
      {"ouvrir_coffre", json::array({"motDePasse"})},
  };
  for (const auto& c : cas) {
    Reponse r = executer(banc.ctx, c.nom, c.arguments, nullptr);
    EXPECT_EQ(r.nature, Reponse::Nature::Refus) << c.nom << " " << c.arguments.dump();
    EXPECT_FALSE(r.refus.empty());
  }
  // The folder is never created, so every refusal above happens before any command reaches the
  // disk.
  EXPECT_FALSE(fs::exists(d.chemin() / "fr.orvel.app"));
}

TEST(EtatCoffre, AbsentSansRienCreerPuisVerrouilleQuandLeFichierExiste) {
  DossierTemporaire d;
  const fs::path dossier = d.chemin() / "donnees" / "fr.orvel.app";
  Banc banc(dossier);
  Reponse r = executer(banc.ctx, "etat_coffre", nullptr, nullptr);
  ASSERT_EQ(r.nature, Reponse::Nature::Resultat);
  EXPECT_EQ(r.valeur, "absent");
  EXPECT_FALSE(fs::exists(d.chemin() / "donnees"));

  // A directory at the vault's path does not count as a vault: the state stays absent.
  fs::create_directories(dossier / "coffre.orvel");  // a folder is not a vault file
  EXPECT_EQ(executer(banc.ctx, "etat_coffre", nullptr, nullptr).valeur, "absent");
  fs::remove(dossier / "coffre.orvel");
  // A file holding only "{}" is enough for verrouille.
  std::ofstream(dossier / "coffre.orvel") << "{}";
  EXPECT_EQ(executer(banc.ctx, "etat_coffre", nullptr, nullptr).valeur, "verrouille");
}

TEST(EtatCoffre, DisqueInaccessibleSansDossierDeDonnees) {
  Banc banc(std::nullopt);
  Reponse r = executer(banc.ctx, "etat_coffre", nullptr, nullptr);
  // With no data folder the answer is a Rejet, not a Refus, and its value is the bare code.
  ASSERT_EQ(r.nature, Reponse::Nature::Rejet);
  EXPECT_EQ(r.valeur, json("disque-inaccessible"));  // a bare string, not an object
}

// orvel-commandes speaks one JSON object per line and answers every request.
TEST(OrvelCommandes, RepondUneLigneParRequete) {
  DossierTemporaire d;
  // HOME is unset and XDG_DATA_HOME points at the temporary folder, so the program can only use
  // that folder; a heredoc feeds it five lines.
  const std::string commande = "env -u HOME XDG_DATA_HOME=" + d.chemin().string() + " " +
                               ORVEL_COMMANDES_EXE + " <<'FIN'\n"
                               "{\"id\":1,\"commande\":\"etat_coffre\"}\n"
                               "{\"id\":2,\"commande\":\"enregistrer_coffre\",\"arguments\":{\"entrees\":{\"a\":1}}}\n"
                               "pas du json\n"
                               // a map only stepped over by the quick reading, then read strictly
                               "{\"id\":3,\"commande\":\"enregistrer_coffre\",\"arguments\":{\"entrees\":{\"a\":\"x\",}}}\n"
                               "{\"id\":\"v\",\"commande\":\"version_application\"}\n"
                               "FIN\n";
  FILE* sortie = popen(commande.c_str(), "r");
  ASSERT_NE(sortie, nullptr);
  std::map<std::string, json> reponses;
  char ligne[4096];
  int lignes = 0;
  while (fgets(ligne, sizeof ligne, sortie)) {
    // Each answer must be a single JSON line that fits in the 4096-byte buffer, or the parse
    // throws.
    json j = json::parse(ligne);
    // Ids are keyed by their JSON dump, so the number 1 becomes "1", the text "v" becomes "\"v\""
    // and a missing id becomes "null".
    reponses[j["id"].dump()] = j;
    ++lignes;
    if (j["id"].is_null()) {
      EXPECT_TRUE(j.contains("refus")) << ligne;
    }
  }
  EXPECT_EQ(pclose(sortie), 0);
  // Five lines answered, but only four distinct ids, because the line that is not JSON is answered
  // with a null id.
  EXPECT_EQ(lignes, 5);
  ASSERT_EQ(reponses.size(), 4u);
  EXPECT_EQ(reponses["1"]["resultat"], "absent");
  // Refused because the entry value 1 is not text; request 3, with a trailing comma, gets the same
  // id key "null" only if it were unparsable, so it is not asserted separately.
  EXPECT_TRUE(reponses["2"].contains("refus"));
  EXPECT_TRUE(reponses["null"].contains("refus"));
  EXPECT_EQ(reponses["\"v\""]["resultat"], "0.4.1");
  // None of the requests may write anything under the data folder.
  EXPECT_TRUE(fs::is_empty(d.chemin()));
}

TEST(AdressesAutorisees, SeulsLeSiteEtLesPagesSources) {
  EXPECT_TRUE(adresseAutorisee("https://orvel.fr/"));
  // Only https on the exact host passes; the forge host passes only under the /orvel/ path.
  EXPECT_TRUE(adresseAutorisee("https://orvel.fr/referentiels/dn-made-objet.orvel"));
  EXPECT_TRUE(adresseAutorisee("https://forge.orvel.fr/orvel/orvel/issues"));
  EXPECT_FALSE(adresseAutorisee("http://orvel.fr/"));
  EXPECT_FALSE(adresseAutorisee("https://orvel.fr.exemple.com/"));
  for (const char* avecBlanc : {"https://orvel.fr/a\nb", "https://orvel.fr/a b", "https://orvel.fr/\t", "https://orvel.fr/\r",
                                "https://orvel.fr/\x7f", " https://orvel.fr/"})
    EXPECT_FALSE(adresseAutorisee(avecBlanc)) << avecBlanc;
  // The explicit length 18 keeps the NUL byte right after the slash, which a plain C string would
  // end at.
  EXPECT_FALSE(adresseAutorisee(std::string("https://orvel.fr/\0x", 18)));
  EXPECT_FALSE(adresseAutorisee("https://forge.orvel.fr/autre/projet"));
  // "/orvelx" starts with "/orvel" yet is refused, so the path is matched by segment, not by bare
  // prefix.
  EXPECT_FALSE(adresseAutorisee("https://forge.orvel.fr/orvelx"));
  // A browser reads a backslash as a slash: this one would leave the source pages.
  EXPECT_FALSE(adresseAutorisee("https://forge.orvel.fr/orvel/..\\autre"));
  EXPECT_FALSE(adresseAutorisee("https://user@orvel.fr/"));
  EXPECT_FALSE(adresseAutorisee("javascript:alert(1)"));
}

}  // namespace
}  // namespace orvel

namespace orvel {
namespace {

// Called like the other commands, enregistrer_fichier takes its arguments as a JSON body.
TEST(Pont, EnregistrerFichierPrendSesArgumentsPourCorpsJson) {
  test::DossierTemporaire d;
  test::Banc banc(d.chemin() / "fr.orvel.app");
  // The JSON array 104, 105 is taken as the body's bytes; the test context cancels the save
  // dialog, so the result is false.
  Reponse octets = executer(banc.ctx, "enregistrer_fichier", json::array({104, 105}), nullptr);
  ASSERT_EQ(octets.nature, Reponse::Nature::Resultat);  // the dialog is cancelled here
  EXPECT_EQ(octets.valeur, false);
  // Any body that is not bytes, none included, gets the document commands' own rejection.
  for (const json& corps : {json::object(), json(nullptr)}) {
    Reponse r = executer(banc.ctx, "enregistrer_fichier", corps, nullptr);
    ASSERT_EQ(r.nature, Reponse::Nature::Rejet) << corps;
    EXPECT_EQ(r.valeur, "le contenu du fichier doit être transmis en octets");
  }
}

// A bridge message nested beyond any call is refused before it is parsed: never a crash.
TEST(Pont, UnMessageTropImbriqueEstRefuse) {
  test::DossierTemporaire d;
  test::Banc banc(d.chemin() / "fr.orvel.app");
  Reponse recue;
  {
    Executeur executeur(banc.ctx, 1);
    // 87000 opening brackets go far beyond the 256-level limit named in the refusal; the message
    // must be turned down without a crash.
    executeur.soumettreMessage(R"({"nom":"etat_coffre","arguments":)" + std::string(87000, '[') +
                                   std::string(87000, ']') + "}",
                               [&](Reponse r) { recue = std::move(r); });
    executeur.attendreFin();
  }
  EXPECT_EQ(recue.nature, Reponse::Nature::Refus);
  EXPECT_EQ(recue.refus, "message du pont trop imbriqué (plus de 256 niveaux)");
}

// Bytes are taken only by the command made for them: no other command runs from a byte body.
TEST(Pont, UnCorpsDOctetsNeLanceQueLaCommandeQuiLesPrend) {
  test::DossierTemporaire d;
  test::Banc banc(d.chemin() / "fr.orvel.app");
  Corps corps;
  // A one-byte body is sent to commands that do not take bytes.
  corps.octets = std::vector<unsigned char>{'x'};
  for (const char* nom : {"creer_coffre", "etat_coffre", "ouvrir_adresse"}) {
    Reponse r = executer(banc.ctx, nom, nullptr, &corps);
    EXPECT_EQ(r.nature, Reponse::Nature::Refus) << nom;
  }
  // None of them touched the disk.
  EXPECT_FALSE(std::filesystem::exists(d.chemin() / "fr.orvel.app"));
}

TEST(Pont, ServeursStunLusParLeLecteurDesConnexions) {
  test::DossierTemporaire d;
  test::Banc banc(d.chemin() / "fr.orvel.app");
  // Entries are answered position by position: a bare host gets port 3478, an explicit port is
  // kept, and port 0, the turn scheme and a space each give null in that slot.
  Reponse r = executer(banc.ctx, "pair_verifier_stun",
                       {{"serveurs", {"stun:stun.exemple.fr", "stun:a-b.c:19302", "stun:x.fr:0", "turn:x.fr", "stun:x fr"}}},
                       nullptr);
  ASSERT_EQ(r.nature, Reponse::Nature::Resultat);
  EXPECT_EQ(r.valeur["serveurs"], json({"stun:stun.exemple.fr:3478", "stun:a-b.c:19302", nullptr, nullptr, nullptr}));
  // A text instead of a list, a non-text item, or nine entries refuse the whole call instead of
  // giving nulls.
  EXPECT_EQ(executer(banc.ctx, "pair_verifier_stun", {{"serveurs", "stun:x.fr"}}, nullptr).nature, Reponse::Nature::Refus);
  EXPECT_EQ(executer(banc.ctx, "pair_verifier_stun", {{"serveurs", {1}}}, nullptr).nature, Reponse::Nature::Refus);
  EXPECT_EQ(executer(banc.ctx, "pair_verifier_stun", {{"serveurs", json(std::vector<std::string>(9, "stun:x.fr"))}}, nullptr).nature,
            Reponse::Nature::Refus);
}

// A save's call is sealed from its own text when its map is already canonical, read in full
// otherwise: either way the vault holds the map sent, and a call refused writes nothing.
TEST(Pont, UneSauvegardeLueDuTexteDeLAppelOuEnEntierEcritLaCarteEnvoyee) {
  test::DossierTemporaire d;
  const fs::path dossier = d.chemin() / "fr.orvel.app";
  const json depart = {{"dnmade.fiches", "[]"}};
  // The vault starts with one known map, sealed with a password and a recovery code.
  test::deposerCoffre(dossier, test::fabriquerCoffre("premier mot de passe", "0A1B2-C3D4E-F5G6H-J7K8M", depart).octets);
  test::Banc banc(dossier);
  // Appending a map and "}}" closes the entrees object and then the whole message.
  const std::string appel = R"({"nom":"enregistrer_coffre","arguments":{"entrees":)";
  const auto soumettre = [&](const std::string& texte) {
    Reponse recue;
    Executeur executeur(banc.ctx, 1);
    executeur.soumettreMessage(texte, [&](Reponse r) { recue = std::move(r); });
    executeur.attendreFin();
    return recue;
  };
  const auto fichier = [&] { return fichiers::lire(dossier / "coffre.orvel").valeur(); };

  // Locked: refused before anything is written, by the short path as by the long one.
  for (const char* carte : {R"({"a":"1"})", R"({"b":"1","a":"2"})"}) {
    const std::string avant = fichier();
    // Both the canonical map and the unsorted one are refused with coffre-verrouille, so the short
    // path checks the lock as the long one does.
    EXPECT_EQ(test::codeDe(soumettre(appel + carte + "}}")), "coffre-verrouille") << carte;
    EXPECT_EQ(fichier(), avant);
  }
  ASSERT_EQ(test::appeler(banc, "ouvrir_coffre", {{"motDePasse", "premier mot de passe"}}).valeur, depart);

  const struct {
    std::string carte;
    bool canonique;
    json attendue;
  } enregistrees[] = {
      {R"({"a":"1","b":"Élève \"x\"\n"})", true, {{"a", "1"}, {"b", "Élève \"x\"\n"}}},
      {"{}", true, json::object()},
      {R"({"b":"2","a":"1"})", false, {{"a", "1"}, {"b", "2"}}},
      {R"({"a":"\u00c9\/"})", false, {{"a", "É/"}}},
      {R"({ "a" : "1" })", false, {{"a", "1"}}},
      {R"({"a":"1","a":"2"})", false, {{"a", "2"}}},
      {"{\"\xf0\x9f\x98\x80\":\"1\",\"\xef\xbc\xa1\":\"2\"}", false, {{"\xf0\x9f\x98\x80", "1"}, {"\xef\xbc\xa1", "2"}}},
  };
  for (const auto& c : enregistrees) {
    const std::string texte = appel + c.carte + "}}";
    const auto carte = texteCarteAEnregistrer(texte);
    // Whether the extracted text passes CarteCanonique::verifier tells which path the save takes.
    EXPECT_EQ(carte && coffre::format::CarteCanonique::verifier(*carte), c.canonique) << c.carte;
    const Reponse r = soumettre(texte);
    ASSERT_EQ(r.nature, Reponse::Nature::Resultat) << c.carte << " " << r.refus << test::codeDe(r);
    // Either path must leave in the vault the map as decoded, e.g. the duplicate key keeping its
    // last value "2".
    EXPECT_EQ(test::appeler(banc, "lire_coffre").valeur, c.attendue) << c.carte;
  }

  const std::string avant = fichier();
  for (const std::string& texte : {
           appel + R"({"a":"1")",                // cut
           appel + R"({"a":"}})",                // cut inside a text that closes like the call
           appel + R"({"a":"1"}}}})",            // one brace too many
           appel + R"({"a":"1"}}} x)",           // something after the call
           appel + R"({"a":1}}})",               // not a text
           appel + "{\"a\":\"\xc3\"}}}",         // not UTF-8
       }) {
    const auto carte = texteCarteAEnregistrer(texte);
    // None of these texts may pass as a canonical map, so none can reach the short path.
    EXPECT_FALSE(carte && coffre::format::CarteCanonique::verifier(*carte)) << texte;
    const Reponse r = soumettre(texte);
    EXPECT_EQ(r.nature, Reponse::Nature::Refus) << texte;
  }
  // Six refused saves in a row leave the vault file exactly as it was.
  EXPECT_EQ(fichier(), avant);
}

}  // namespace
}  // namespace orvel
