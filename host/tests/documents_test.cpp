/*
 * Tests the commands that save and reopen documents, the proposed-name rule and the UTF-8 check
 * behind them, and the line and JSON bounds of the command server. The in-process tests run the
 * commands through BancDocuments. Its dialog answers are queued in a file and used one per dialog,
 * in order, and the tests then read the dialog and opener journals to see what was shown. The
 * OrvelCommandes tests start the real executable through ServeurCommandes and talk to it one JSON
 * line at a time over pipes. The environment points its data folder, and where needed its dialog
 * answers and journals, at a temporary folder.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "base/texte_json.hpp"
#include "commandes/table.hpp"
#include "documents/nom_propose.hpp"
#include "base/utf8.hpp"
#include "documents_banc.hpp"

namespace orvel {
namespace {

namespace fs = std::filesystem;
using test::DossierTemporaire;

using test::lignesJson;
// Reads the whole file as bytes, so embedded NULs and non-UTF-8 content compare exactly.
std::string lire(const fs::path& p) { return test::lireOctets(p); }

// Each case pairs an x-nom-fichier header with the name the save dialog offers. An absent header
// gives an empty name, and a percent sign not followed by two hex digits stays literal: in "%%41"
// the first % stays and the %41 after it is decoded. Decoded bytes that do not form valid UTF-8
// become replacement characters.
TEST(NomPropose, DecodeLePourcentSelonLaRegle) {
  const struct {
    std::optional<std::string> entete;
    std::string attendu;
  } cas[] = {
      {std::nullopt, ""},
      {"%C3%89l%c3%a8ves%20DN1.xlsx", "Élèves DN1.xlsx"},
      {"100%", "100%"},
      {"a%2", "a%2"},
      {"%zz%4G.txt", "%zz%4G.txt"},
      {"%%41", "%A"},
      {"a\tb(1)!~*'.ods", "ab(1)!~*'.ods"},
      // Control characters and reordering marks are dropped: a name shows what it is.
      {"S1%20-%20%E2%80%AEtxt.exe.xlsx", "S1 - txt.exe.xlsx"},
      {"a%00b%0A%1F%7F%C2%85%E2%81%A6%E2%80%8F%D8%9Cc.ods", "abc.ods"},
      {"%E2%80%94%E2%82%AC.ods", "\xE2\x80\x94\xE2\x82\xAC.ods"},  // other punctuation kept
      {"élève.xlsx", ""},          // raw non-ASCII: the rule empties the name
      {"a\x7F" "b", ""},           // DEL is not visible ASCII
      {"a\nb", ""},
      {"%FF.txt", "\xEF\xBF\xBD.txt"},
      {"%E2%82.txt", "\xEF\xBF\xBD.txt"},          // a truncated sequence is one U+FFFD
      {"%C0%AF", "\xEF\xBF\xBD\xEF\xBF\xBD"},      // an overlong form, byte by byte
      {"%ED%A0%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
      {"%F0%9F%93%84", "\xF0\x9F\x93\x84"},
  };
  // The failure message prints the header, or <absent> when there is none, so the failing case can
  // be told apart.
  for (const auto& c : cas)
    EXPECT_EQ(documents::nomProposeDepuisEntete(c.entete), c.attendu) << c.entete.value_or("<absent>");
}

TEST(Utf8, ReconnaitLesSuitesBienFormees) {
  using namespace std::string_literals;
  EXPECT_TRUE(utf8::valide(""));
  // The s suffix keeps the embedded NUL in the string; a plain literal would stop at it and test
  // only "a".
  EXPECT_TRUE(utf8::valide("a\0b"s));
  EXPECT_TRUE(utf8::valide("\xC3\xA9\xE2\x82\xAC\xF4\x8F\xBF\xBF"));  // é € U+10FFFF
  // Each entry is one kind of ill-formed sequence. The failure message goes through
  // avecRemplacement so that the JSON it prints is itself valid UTF-8.
  for (const std::string mauvais : {"\x80", "\xC3", "\xC1\xBF", "\xE0\x9F\xBF", "\xED\xA0\x80",
                                     "\xF4\x90\x80\x80", "\xF8\x88\x80\x80\x80", "\xFF"})
    EXPECT_FALSE(utf8::valide(mauvais)) << json(utf8::avecRemplacement(mauvais)).dump();
}

// Adds the two document commands to the dialog bench. enregistrer passes the body as the fourth
// argument of executer with no JSON arguments, whereas appeler passes arguments and no body.
struct BancDocuments : test::BancDialogues {
  Reponse enregistrer(Corps corps) { return executer(ctx, "enregistrer_fichier", nullptr, &corps); }
  Reponse ouvrirDernier() { return appeler("ouvrir_dernier_export"); }
};

// Builds a raw-byte body. The name, when given, goes in the lowercase x-nom-fichier header still
// percent-encoded, since nomProposeDepuisEntete does the decoding.
Corps octets(const std::string& texte, std::optional<std::string> nom = std::nullopt) {
  Corps c;
  c.octets = std::vector<unsigned char>(texte.begin(), texte.end());
  if (nom) c.entetes["x-nom-fichier"] = *nom;
  return c;
}

TEST(EnregistrerFichier, EcritLesOctetsLaOuLUtilisateurChoisit) {
  BancDocuments b;
  const fs::path cible = b.d.chemin() / "Élèves.xlsx";
  // Old content longer than the new one: the exact five-byte read-back then proves the file is
  // truncated, not overwritten in place.
  std::ofstream(cible) << "ancien contenu plus long que le nouveau";
  b.repondre(cible.string());
  // The body holds a NUL and a 0xFF byte to show it is written as binary, and the encoded header
  // must reach the dialog decoded.
  Reponse r = b.enregistrer(octets(std::string("PK\0\x03\xFF", 5), "%C3%89l%C3%A8ves.xlsx"));
  ASSERT_EQ(r.nature, Reponse::Nature::Resultat) << r.valeur;
  EXPECT_EQ(r.valeur, true);
  EXPECT_EQ(lire(cible), std::string("PK\0\x03\xFF", 5));  // whole content replaced
  const auto journal = lignesJson(b.journalDialogues);
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0]["type"], "enregistrer");
  EXPECT_EQ(journal[0]["nomPropose"], "Élèves.xlsx");
  EXPECT_EQ(journal[0]["filtre"], nullptr);
  // A successful save records the chosen path as the last export, which ouvrir_dernier_export then
  // opens.
  EXPECT_EQ(b.banc.dernierExport.chemin, cible);

  // No header: an empty proposed name. An empty body: an empty file.
  b.repondre((b.d.chemin() / "vide.txt").string());
  EXPECT_EQ(b.enregistrer(octets("")).valeur, true);
  EXPECT_TRUE(fs::exists(b.d.chemin() / "vide.txt"));
  EXPECT_EQ(fs::file_size(b.d.chemin() / "vide.txt"), 0u);
  EXPECT_EQ(lignesJson(b.journalDialogues).at(1)["nomPropose"], "");
}

TEST(EnregistrerFichier, AccepteUnTableauJsonDOctetsEtRefuseToutAutreCorps) {
  BancDocuments b;
  const fs::path cible = b.d.chemin() / "t.bin";
  b.repondre(cible.string());
  Corps tableau;
  // A JSON array of integers is the other accepted body form; each element becomes one byte.
  tableau.valeurJson = json::array({0, 255, 65});
  EXPECT_EQ(b.enregistrer(tableau).valeur, true);
  EXPECT_EQ(lire(cible), std::string("\0\xFF" "A", 3));

  // Every other form is refused with the same message. That covers non-arrays, mixed arrays,
  // values outside 0 to 255, a float even when whole, and nested arrays.
  for (const json& corps : {json(nullptr), json(true), json(3), json("abc"), json::object(),
                            json::array({1, "a"}), json::array({256}), json::array({-1}),
                            json::array({1.0}), json::array({json::array({1})})}) {
    Corps c;
    c.valeurJson = corps;
    Reponse r = b.enregistrer(c);
    EXPECT_EQ(r.nature, Reponse::Nature::Rejet) << corps.dump();
    EXPECT_EQ(r.valeur, "le contenu du fichier doit être transmis en octets") << corps.dump();
  }
  EXPECT_EQ(lignesJson(b.journalDialogues).size(), 1u) << "refused before any dialog";
}

TEST(EnregistrerFichier, AnnulationEtEchecDEcritureLaissentLeDernierExport) {
  BancDocuments b;
  // With nothing saved yet the command rejects, and the two failed saves below must not change
  // that.
  EXPECT_EQ(b.ouvrirDernier().valeur, "aucun document n'a été exporté");
  // Two queued answers. An empty line cancels, and "<non-chemin>" stands for a dialog that returns
  // no usable path; both make the save return false rather than reject.
  b.repondre("");
  b.repondre("<non-chemin>");
  EXPECT_EQ(b.enregistrer(octets("x")).valeur, false);
  EXPECT_EQ(b.enregistrer(octets("x")).valeur, false);
  Reponse r = b.ouvrirDernier();
  EXPECT_EQ(r.nature, Reponse::Nature::Rejet);
  EXPECT_EQ(r.valeur, "aucun document n'a été exporté");

  const fs::path premier = b.d.chemin() / "premier.ods";
  b.repondre(premier.string());
  EXPECT_EQ(b.enregistrer(octets("1")).valeur, true);
  // A path inside a folder that does not exist makes the write fail after the dialog. The command
  // rejects, and the last export stays the earlier file.
  b.repondre((b.d.chemin() / "absent" / "x.ods").string());
  r = b.enregistrer(octets("2"));
  EXPECT_EQ(r.nature, Reponse::Nature::Rejet);
  // The system's cause in French, whatever the locale.
  EXPECT_EQ(r.valeur, "écriture impossible : dossier ou fichier introuvable");
  EXPECT_EQ(b.banc.dernierExport.chemin, premier);
}

TEST(OuvrirDernierExport, OuvreLeDernierDocumentEnregistre) {
  BancDocuments b;
  const fs::path premier = b.d.chemin() / "a.docx", second = b.d.chemin() / "b.docx";
  b.repondre(premier.string());
  b.repondre(second.string());
  ASSERT_EQ(b.enregistrer(octets("a")).valeur, true);
  ASSERT_EQ(b.enregistrer(octets("b")).valeur, true);
  // Only the later of the two saves is opened, and the opener journal records exactly that one
  // call.
  EXPECT_EQ(b.ouvrirDernier().valeur, nullptr);
  const std::vector<json> attendu{json{{"ouvrir", second.string()}}};
  EXPECT_EQ(lignesJson(b.journalOuvreur), attendu);

  // An opener built with a failure message makes opening fail, and the rejection prefixes that
  // message with "ouverture impossible : ". The context is rebuilt around this opener but keeps
  // the same session and last export, so the second save is still the one to open.
  services::OuvreurJournal enEchec{b.journalOuvreur, "aucune application pour ce type"};
  Contexte ctx{b.banc.session, b.banc.dernierExport, b.dialogues, enEchec, b.banc.horloge,
               b.banc.fenetre, std::nullopt};
  Reponse r = executer(ctx, "ouvrir_dernier_export", nullptr, nullptr);
  EXPECT_EQ(r.nature, Reponse::Nature::Rejet);
  EXPECT_EQ(r.valeur, "ouverture impossible : aucune application pour ce type");
}

// The same through orvel-commandes, one request at a time, in one process.
class ServeurCommandes {
 public:
  // Starts the command executable as a child whose stdin and stdout are two pipes. The parent
  // keeps the write end of one and the read end of the other, wrapped in stdio streams.
  explicit ServeurCommandes(const std::vector<std::string>& environnement) {
    int versFils[2], versParent[2];
    if (pipe(versFils) != 0 || pipe(versParent) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      // In the child the pipes become stdin and stdout, the parent's ends are closed and the extra
      // variables are added. If exec fails, the child exits with 127.
      dup2(versFils[0], 0);
      dup2(versParent[1], 1);
      close(versFils[1]);
      close(versParent[0]);
      // putenv keeps the pointer it is given; the string stays alive until exec replaces the
      // process image.
      for (const auto& v : environnement) putenv(const_cast<char*>(v.c_str()));
      execl(ORVEL_COMMANDES_EXE, ORVEL_COMMANDES_EXE, nullptr);
      _exit(127);
    }
    // The parent closes the child's ends, so that when it later closes its own write end the child
    // sees end of input.
    close(versFils[0]);
    close(versParent[1]);
    entree_ = fdopen(versFils[1], "w");
    sortie_ = fdopen(versParent[0], "r");
  }
  // Closing the child's input first gives it end of input before the wait; waitpid then reaps it.
  ~ServeurCommandes() {
    fclose(entree_);
    fclose(sortie_);
    int statut;
    waitpid(pid_, &statut, 0);
  }
  json demander(json requete) {
    // Each request gets the next id, starting at 1. envoyer sends a line unchanged, for tests that
    // need their own id or exact bytes.
    requete["id"] = ++numero_;
    return envoyer(requete.dump());
  }
  // One line as it is; the answer read back.
  json envoyer(const std::string& texte) {
    fputs((texte + "\n").c_str(), entree_);
    // The pipe stream is buffered: without the flush the child might never see the request while
    // the read below blocks.
    fflush(entree_);
    std::string ligne;
    // Reads one answer up to the newline, so each request is matched with exactly one answer line.
    for (int c; (c = fgetc(sortie_)) != EOF && c != '\n';) ligne += static_cast<char>(c);
    return json::parse(ligne);
  }

 private:
  pid_t pid_;
  FILE* entree_;
  FILE* sortie_;
  // The last id handed out by demander.
  int numero_ = 0;
};

// A request nested deeper than any call needs is refused before it is parsed, and the server
// answers the next one as before.
TEST(OrvelCommandes, UneRequeteTropImbriqueeEstRefuseeSansArret) {
  DossierTemporaire d;
  ServeurCommandes serveur({"XDG_DATA_HOME=" + d.chemin().string()});
  // Far more opening brackets than the 256-level limit named in the refusal. The refusal must
  // leave the server running, which the next request shows.
  const std::string imbriquee = R"({"id":1,"commande":"etat_coffre","arguments":{"a":)" + std::string(87000, '[') +
                                std::string(87000, ']') + "}}";
  const json refus = serveur.envoyer(imbriquee);
  EXPECT_EQ(refus["refus"], "ligne illisible : trop imbriqué (plus de 256 niveaux)") << refus;
  // On the empty temporary data folder, etat_coffre reports "absent".
  EXPECT_EQ(serveur.demander({{"commande", "etat_coffre"}})["resultat"], "absent");
}

// A save whose map comes canonical is sealed from the line; any other takes the ordinary way.
// The line tool serves the save of changes as the bridge does, from the token of a save.
TEST(OrvelCommandes, EnregistreLesModificationsDepuisLeJetonRendu) {
  DossierTemporaire d;
  ServeurCommandes serveur({"XDG_DATA_HOME=" + d.chemin().string()});
  ASSERT_TRUE(serveur.demander({{"commande", "creer_coffre"}, {"arguments", {{"motDePasse", "mot de passe"}}}})
                  .contains("resultat"));
  // Sent as a raw line with "jeton": true, so the save returns a token that the modification below
  // names as its base.
  const json r = serveur.envoyer(R"({"id":1,"commande":"enregistrer_coffre","arguments":{"entrees":{"a":"un texte"},"jeton":true}})");
  ASSERT_TRUE(r.contains("resultat") && r["resultat"]["jeton"].is_string()) << r;
  // The splice replaces 5 characters from offset 3 of "un texte", which is "texte", with "mot",
  // giving "un mot". Key b is added alongside.
  const json modification = {{"commande", "modifier_coffre"},
                             {"arguments", {{"base", r["resultat"]["jeton"]}, {"remplacees", {{"b", "2"}}}, {"retirees", json::array()},
                                            {"epissures", json::array({{{"cle", "a"}, {"debut", 3}, {"longueur", 5}, {"texte", "mot"}}})}}}};
  const json m = serveur.demander(modification);
  ASSERT_TRUE(m.contains("resultat") && m["resultat"]["jeton"].is_string()) << m;
  EXPECT_EQ(serveur.demander({{"commande", "lire_coffre"}})["resultat"], json({{"a", "un mot"}, {"b", "2"}}));
  // The same request again, with a base the first modification has already moved past, is
  // rejected.
  EXPECT_EQ(serveur.demander(modification)["rejet"], "base-perimee");
}

// Both give the same vault and the same answers, refusals included.
TEST(OrvelCommandes, EnregistreLaCarteQuelleQuEnSoitLEcriture) {
  DossierTemporaire d;
  ServeurCommandes serveur({"XDG_DATA_HOME=" + d.chemin().string()});
  ASSERT_TRUE(serveur.demander({{"commande", "creer_coffre"}, {"arguments", {{"motDePasse", "mot de passe"}}}})
                  .contains("resultat"));
  // The map holds an accented letter, an escaped quote, a newline, a backslash, a value that is
  // itself JSON text and an emoji key: each is a point where two writings of the same map can
  // differ.
  const json carte = {{"a", "é\"\n\\"}, {"b", "{\"x\":[1]}"}, {"😀", ""}};
  const std::string canonique = R"({"a":"é\"\n\\","b":"{\"x\":[1]}","😀":""})";
  const std::string autrement = R"({ "😀":"", "b":"{\"x\":[1]}" , "a":"\u00e9\"\n\\" })";
  for (const std::string& entrees : {canonique, autrement}) {
    // The second form puts entrees after an empty duplicate and an extra key, with the fields
    // reordered. The later duplicate is the one that must count.
    for (const std::string& appel : {R"({"id":1,"commande":"enregistrer_coffre","arguments":{"entrees":)" + entrees + "}}",
                                     R"({"arguments":{"x":1,"entrees":{},"entrees":)" + entrees +
                                         R"(},"commande":"enregistrer_coffre","id":1})"}) {
      EXPECT_EQ(serveur.envoyer(appel), json({{"id", 1}, {"resultat", nullptr}})) << appel;
      EXPECT_EQ(serveur.demander({{"commande", "lire_coffre"}})["resultat"], carte) << appel;
      // Saving an empty map resets the vault, so each pass starts from nothing.
      EXPECT_EQ(serveur.demander({{"commande", "enregistrer_coffre"}, {"arguments", {{"entrees", json::object()}}}})["resultat"],
                nullptr);
    }
  }
  const struct {
    std::string entrees;
    std::string refus;
  } refuses[] = {
      {R"({"b":"1","a":2})", "l'argument entrees doit être un objet de textes (valeur de « a » non textuelle)"},
      {R"(["a"])", "l'argument entrees doit être un objet de textes"},
      {R"({"a":"\ud800"})", "ligne illisible : un objet JSON est attendu"},
      {"{\"a\":\"\xC3\x28\"}", "ligne illisible : un objet JSON est attendu"},
      {R"({"a":"1"},)", "ligne illisible : un objet JSON est attendu"},
  };
  for (const auto& r : refuses) {
    const json reponse =
        serveur.envoyer(R"({"id":2,"commande":"enregistrer_coffre","arguments":{"entrees":)" + r.entrees + "}}");
    EXPECT_EQ(reponse["refus"], r.refus) << r.entrees;
  }
  // A body on a command that takes none is refused even when it is empty.
  EXPECT_EQ(serveur.envoyer(R"({"id":3,"commande":"enregistrer_coffre","corps":"","arguments":{"entrees":{}}})")["refus"],
            "enregistrer_coffre ne prend pas de corps d'octets");
  // None of the refusals changed the vault, which the last save in the loop left empty.
  EXPECT_EQ(serveur.demander({{"commande", "lire_coffre"}})["resultat"], json::object());
}

// refus is given a size bound of 20 bytes and a depth bound of 3: three nested brackets pass and
// four fail, 20 spaces pass and 21 fail.
TEST(TexteJson, BornesDeTailleEtDeProfondeur) {
  const struct {
    std::string texte;
    bool accepte;
  } cas[] = {
      {R"({"a":[[1]]})", true},
      {R"({"a":[[[1]]]})", false},
      {R"({"a":"[[[[[[{{{{"})", true},      // brackets inside a string are text
      {R"({"a":"\"[[[[[["})", true},        // so are they after an escaped quote
      {R"([[]]]]]]{"b":[]})", true},         // stray closers never go below zero
      {std::string(20, ' '), true},
      {std::string(21, ' '), false},
  };
  for (const auto& c : cas)
    EXPECT_EQ(!texte_json::refus(c.texte, 20, 3).has_value(), c.accepte) << c.texte;
}

// The reader gets a 10-byte limit. The 50-byte line is skipped whole and reported once as too
// long, a line of exactly 10 bytes still passes, and a last line with no newline is returned
// before the end.
TEST(TexteJson, UneLigneTropLongueEstSauteeEntiere) {
  int tube[2];
  ASSERT_EQ(::pipe(tube), 0);
  const std::string entree = "court\n" + std::string(50, 'x') + "\nsuivante\n" + std::string(10, 'y') + "\nsans fin";
  ASSERT_EQ(::write(tube[1], entree.data(), entree.size()), static_cast<ssize_t>(entree.size()));
  ::close(tube[1]);
  texte_json::LecteurLignes lignes(tube[0], 10);
  std::string_view ligne;
  EXPECT_EQ(lignes.lire(ligne), texte_json::Ligne::Lue);
  EXPECT_EQ(ligne, "court");
  EXPECT_EQ(lignes.lire(ligne), texte_json::Ligne::TropLongue);
  EXPECT_EQ(lignes.lire(ligne), texte_json::Ligne::Lue);
  EXPECT_EQ(ligne, "suivante");
  EXPECT_EQ(lignes.lire(ligne), texte_json::Ligne::Lue);
  EXPECT_EQ(ligne, std::string(10, 'y'));
  EXPECT_EQ(lignes.lire(ligne), texte_json::Ligne::Lue);
  EXPECT_EQ(ligne, "sans fin");
  EXPECT_EQ(lignes.lire(ligne), texte_json::Ligne::Fin);
  ::close(tube[0]);
}

TEST(OrvelCommandes, EnregistreUnDocumentPuisLOuvre) {
  DossierTemporaire d;
  const fs::path reponses = d.chemin() / "dialogues.txt";
  const fs::path a = d.chemin() / "a.json", b = d.chemin() / "b.xlsx";
  // The answers file serves three dialogs in order: a, then an empty line that cancels, then b.
  std::ofstream(reponses) << a.string() << "\n\n" << b.string() << "\n";
  ServeurCommandes serveur({"XDG_DATA_HOME=" + d.chemin().string(),
                            "ORVEL_DIALOGUES=" + reponses.string(),
                            "ORVEL_DIALOGUES_JOURNAL=" + (d.chemin() / "dialogues.jsonl").string(),
                            "ORVEL_OUVREUR_JOURNAL=" + (d.chemin() / "ouvreur.jsonl").string()});
  // Rejected without a dialog, so it uses none of the queued answers.
  EXPECT_EQ(serveur.demander({{"commande", "ouvrir_dernier_export"}})["rejet"],
            "aucun document n'a été exporté");
  // The corps field carries the bytes as encoded text, which the server decodes before writing, as
  // the file check that follows confirms. The mixed-case header name still reaches the dialog.
  EXPECT_EQ(serveur.demander({{"commande", "enregistrer_fichier"},
                              {"corps", "eyJhIjoxfQ=="},
                              {"entetes", {{"X-Nom-Fichier", "donn%C3%A9es.json"}}}})["resultat"],
            true);
  EXPECT_EQ(lire(a), "{\"a\":1}");
  // The integer array is accepted but meets the queued empty answer, so nothing is written.
  EXPECT_EQ(serveur.demander({{"commande", "enregistrer_fichier"}, {"corpsJson", {1, 2}}})["resultat"],
            false);  // cancelled
  EXPECT_EQ(serveur.demander({{"commande", "enregistrer_fichier"}, {"corpsJson", {79, 75}}})["resultat"],
            true);
  EXPECT_EQ(lire(b), "OK");
  // A string corpsJson is refused before any dialog, which is why the journal ends with three
  // entries.
  EXPECT_EQ(serveur.demander({{"commande", "enregistrer_fichier"}, {"corpsJson", "OK"}})["rejet"],
            "le contenu du fichier doit être transmis en octets");
  // The last export is b from the third save; the cancelled save left it unchanged.
  EXPECT_EQ(serveur.demander({{"commande", "ouvrir_dernier_export"}})["resultat"], nullptr);
  const std::vector<json> ouvertures{json{{"ouvrir", b.string()}}};
  EXPECT_EQ(lignesJson(d.chemin() / "ouvreur.jsonl"), ouvertures);
  const auto journal = lignesJson(d.chemin() / "dialogues.jsonl");
  ASSERT_EQ(journal.size(), 3u);
  EXPECT_EQ(journal[0]["nomPropose"], "données.json");
}

}  // namespace
}  // namespace orvel
