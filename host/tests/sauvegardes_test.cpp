/*
 * Tests daily backups and restores of the vault file. The depot functions are driven directly with
 * a temporary app folder and fixed instants. They cover name parsing for daily and before-restore
 * copies, one copy per UTC day, keeping ten daily copies while pruning before-restore copies older
 * than the oldest kept, and listing newest first. The commands are then driven through a bench
 * whose clock is set before each call. They cover the backup made on opening, listing, and
 * restoring with the current vault set aside first.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <fstream>

#include "depot/sauvegardes.hpp"
#include "documents_banc.hpp"

namespace orvel {
namespace {

namespace fs = std::filesystem;
using test::BancDialogues;
using test::lireOctets;
using test::ecrireOctets;
using test::rejet;

// Dereferences without a check, so every instant written in these tests must parse.
depot::Instant instant(const std::string& texte) { return *services::lireInstantUtc(texte); }

// Sorted so that comparisons do not depend on the order the directory yields.
std::vector<std::string> contenuDuDossier(const fs::path& dossier) {
  std::vector<std::string> noms;
  for (const auto& e : fs::directory_iterator(dossier)) noms.push_back(e.path().filename().string());
  std::sort(noms.begin(), noms.end());
  return noms;
}

TEST(NomSauvegarde, LitLesDeuxFormesEtRienDAutre) {
  using enum depot::NatureSauvegarde;
  // The refused cases are a day that does not exist (2026 is not a leap year, 2024 is), an
  // unpadded month, anything after the date or extension, a different case, an hour of 24, minutes
  // of 60, a five-digit time, and a before-restore name missing its date or time.
  const struct {
    const char* nom;
    bool backup;
    depot::NatureSauvegarde nature = Quotidienne;
    const char* date = "";
    const char* heure = "";
  } cas[] = {
      {"coffre-2026-03-03.orvel", true, Quotidienne, "2026-03-03"},
      {"coffre-2024-02-29.orvel", true, Quotidienne, "2024-02-29"},
      {"avant-restauration-2026-03-03-140509.orvel", true, AvantRestauration, "2026-03-03", "140509"},
      {"avant-restauration-2026-12-31-235959.orvel", true, AvantRestauration, "2026-12-31", "235959"},
      {"coffre-2026-02-29.orvel", false},
      {"coffre-2026-3-03.orvel", false},
      {"coffre-2026-03-03-.orvel", false},
      {"coffre-notes.orvel", false},
      {"coffre-.orvel", false},
      {"coffre-2026-03-03.orvel.provisoire", false},
      {"Coffre-2026-03-03.orvel", false},
      {"avant-restauration-2026-03-03-240000.orvel", false},
      {"avant-restauration-2026-03-03-126000.orvel", false},
      {"avant-restauration-2026-03-03-14059.orvel", false},
      {"avant-restauration-2026-03-03.orvel", false},
      {"avant-restauration-140509.orvel", false},
      {"coffre.orvel", false},
  };
  for (const auto& c : cas) {
    const auto lu = depot::lireNomSauvegarde(c.nom);
    ASSERT_EQ(lu.has_value(), c.backup) << c.nom;
    if (!lu) continue;
    EXPECT_EQ(lu->nature, c.nature) << c.nom;
    EXPECT_EQ(lu->date, c.date) << c.nom;
    EXPECT_EQ(lu->heure, c.heure) << c.nom;
  }
  // Names come from the UTC instant: 23:59:59 on the 3rd still names the 3rd, midnight names the
  // 4th, and the before-restore name adds hhmmss.
  EXPECT_EQ(depot::nomAvantRestauration(instant("2026-03-03T14:05:09Z")), "avant-restauration-2026-03-03-140509.orvel");
  EXPECT_EQ(depot::nomSauvegardeQuotidienne(instant("2026-03-03T23:59:59Z")), "coffre-2026-03-03.orvel");
  EXPECT_EQ(depot::nomSauvegardeQuotidienne(instant("2026-03-04T00:00:00Z")), "coffre-2026-03-04.orvel");
}

// Fixture over an app folder inside a fresh temporary folder; the backups subfolder is created
// only when something is deposited or a copy is made.
struct BancSauvegardes : ::testing::Test {
  test::DossierTemporaire d;
  fs::path dossier = d.chemin() / "fr.orvel.app";
  fs::path sauvegardes = dossier / "sauvegardes";

  void deposer(const std::string& nom, const std::string& octets = "x") {
    fs::create_directories(sauvegardes);
    ecrireOctets(sauvegardes / nom, octets);
  }
  void sauvegarder(const std::string& maintenant) {
    ASSERT_TRUE(depot::faireSauvegardeQuotidienne(dossier, instant(maintenant)).ok());
  }
};

// Without a vault file the call succeeds and creates nothing; with one, the first copy of a day
// stays as it was ("matin"), and only the next UTC day picks up the new content.
TEST_F(BancSauvegardes, UneCopieParJourUtcJamaisRafraichie) {
  sauvegarder("2026-03-03T10:00:00Z");
  EXPECT_FALSE(fs::exists(dossier)) << "no vault file: nothing to copy, nothing created";

  fs::create_directories(dossier);
  ecrireOctets(dossier / "coffre.orvel", "matin");
  sauvegarder("2026-03-03T10:00:00Z");
  ecrireOctets(dossier / "coffre.orvel", "soir");
  sauvegarder("2026-03-03T23:59:59Z");
  EXPECT_EQ(contenuDuDossier(sauvegardes), std::vector<std::string>{"coffre-2026-03-03.orvel"});
  EXPECT_EQ(lireOctets(sauvegardes / "coffre-2026-03-03.orvel"), "matin");

  sauvegarder("2026-03-04T00:00:00Z");
  EXPECT_EQ(lireOctets(sauvegardes / "coffre-2026-03-04.orvel"), "soir");
  EXPECT_EQ(contenuDuDossier(sauvegardes).size(), 2u);
}

// A copy cut short (here by a file-size limit) must not take the day's name: the day would
// otherwise keep a broken copy that is never made again.
TEST_F(BancSauvegardes, UneCopieInterrompueNePrendPasLeNomDuJour) {
  fs::create_directories(dossier);
  ecrireOctets(dossier / "coffre.orvel", std::string(100000, 'v'));
  struct rlimit avant {};
  // The soft file-size limit drops to 4096 bytes under a 100,000-byte vault; SIGXFSZ is ignored so
  // the oversize write fails with an error instead of ending the process.
  getrlimit(RLIMIT_FSIZE, &avant);
  const auto ancienSignal = signal(SIGXFSZ, SIG_IGN);
  struct rlimit limite = avant;
  limite.rlim_cur = 4096;
  setrlimit(RLIMIT_FSIZE, &limite);
  const auto echec = depot::faireSauvegardeQuotidienne(dossier, instant("2026-03-03T10:00:00Z"));
  // Limit and handler are restored before any assertion, so a failing ASSERT cannot leave them in
  // place for later tests.
  setrlimit(RLIMIT_FSIZE, &avant);
  signal(SIGXFSZ, ancienSignal);
  ASSERT_FALSE(echec.ok());
  EXPECT_FALSE(echec.erreur().description.empty());
  // Nothing is left in the folder, so a retry the same day makes a full 100,000-byte copy.
  EXPECT_TRUE(contenuDuDossier(sauvegardes).empty());

  sauvegarder("2026-03-03T11:00:00Z");
  EXPECT_EQ(lireOctets(sauvegardes / "coffre-2026-03-03.orvel").size(), 100000u);
}

// A dangling link at today's name is not today's copy: the copy fails with a cause, and the
// link's target is never created.
TEST_F(BancSauvegardes, UnLienAuNomDuJourFaitEchouerLaCopieSansLeSuivre) {
  fs::create_directories(sauvegardes);
  ecrireOctets(dossier / "coffre.orvel", "v");
  // A link to a missing file sits at today's name; the error must name it, and its target must
  // stay absent.
  fs::create_symlink(d.chemin() / "ailleurs", sauvegardes / "coffre-2026-03-03.orvel");
  const auto echec = depot::faireSauvegardeQuotidienne(dossier, instant("2026-03-03T10:00:00Z"));
  ASSERT_FALSE(echec.ok());
  EXPECT_NE(echec.erreur().description.find("coffre-2026-03-03.orvel"), std::string::npos) << echec.erreur().description;
  EXPECT_FALSE(fs::exists(d.chemin() / "ailleurs"));
}

TEST_F(BancSauvegardes, OnzeCopiesEnLaissentDixEtLesCopiesAvantRestaurationSuivent) {
  fs::create_directories(dossier);
  ecrireOctets(dossier / "coffre.orvel", "v");
  // Eleven days are deposited and the 12th is made, twelve in all; the ten newest, the 3rd to the
  // 12th, stay.
  for (int j = 1; j <= 11; ++j) deposer("coffre-2026-01-" + std::string(j < 10 ? "0" : "") + std::to_string(j) + ".orvel");
  deposer("avant-restauration-2026-01-02-235959.orvel");  // older than the oldest kept: goes
  deposer("avant-restauration-2026-01-03-000000.orvel");  // same date as the oldest kept: stays
  deposer("avant-restauration-2026-01-07-120000.orvel");
  deposer("avant-restauration-2025-12-01-120000.orvel.bak");  // not a backup: untouched
  sauvegarder("2026-01-12T08:00:00Z");
  std::vector<std::string> attendus = {
      "avant-restauration-2025-12-01-120000.orvel.bak", "avant-restauration-2026-01-03-000000.orvel",
      "avant-restauration-2026-01-07-120000.orvel"};
  for (int j = 3; j <= 12; ++j)
    attendus.push_back("coffre-2026-01-" + std::string(j < 10 ? "0" : "") + std::to_string(j) + ".orvel");
  EXPECT_EQ(contenuDuDossier(sauvegardes), attendus);
}

TEST_F(BancSauvegardes, UnNomSansDateCompteSansEtreListeNiSupprime) {
  fs::create_directories(dossier);
  ecrireOctets(dossier / "coffre.orvel", "v");
  for (int j = 1; j <= 10; ++j) deposer("coffre-2026-01-" + std::string(j < 10 ? "0" : "") + std::to_string(j) + ".orvel");
  deposer("coffre-notes.orvel");
  deposer("avant-restauration-2026-01-01-000000.orvel");
  sauvegarder("2026-01-11T08:00:00Z");
  // Twelve daily names: the two oldest go; the undated name sorts last and stays.
  EXPECT_FALSE(fs::exists(sauvegardes / "coffre-2026-01-01.orvel"));
  EXPECT_FALSE(fs::exists(sauvegardes / "coffre-2026-01-02.orvel"));
  EXPECT_TRUE(fs::exists(sauvegardes / "coffre-2026-01-03.orvel"));
  EXPECT_TRUE(fs::exists(sauvegardes / "coffre-notes.orvel"));
  EXPECT_FALSE(fs::exists(sauvegardes / "avant-restauration-2026-01-01-000000.orvel"));
  // The nine dated copies from the 3rd to the 11th are listed; the undated name and the pruned
  // before-restore copy of the 1st are not.
  auto liste = depot::listerSauvegardes(dossier);
  ASSERT_TRUE(liste.ok());
  EXPECT_EQ(liste.valeur().size(), 9u);
  for (const auto& s : liste.valeur()) EXPECT_NE(s.nom, "coffre-notes.orvel");
}

TEST_F(BancSauvegardes, MoinsDeDixCopiesGardentToutesLesCopiesAvantRestauration) {
  fs::create_directories(dossier);
  ecrireOctets(dossier / "coffre.orvel", "v");
  deposer("avant-restauration-2020-01-01-000000.orvel");
  for (int j = 1; j <= 8; ++j) deposer("coffre-2026-01-0" + std::to_string(j) + ".orvel");
  // Eight deposited copies plus today's make nine, fewer than ten, so nothing is pruned, however
  // old the before-restore copy.
  sauvegarder("2026-01-09T08:00:00Z");
  EXPECT_TRUE(fs::exists(sauvegardes / "avant-restauration-2020-01-01-000000.orvel"));
}

TEST_F(BancSauvegardes, ListeLaPlusRecenteDAbordAvecSonHorodatage) {
  // A missing backups folder lists as empty rather than failing.
  EXPECT_TRUE(depot::listerSauvegardes(dossier).valeur().empty());
  deposer("coffre-2026-03-02.orvel", "12");
  deposer("coffre-2026-03-03.orvel", "123");
  deposer("avant-restauration-2026-03-03-090000.orvel", "1");
  deposer("avant-restauration-2026-03-03-140509.orvel", "1234");
  deposer("coffre-2026-03-04.orvel", "");
  deposer("coffre-notes.orvel");
  deposer("autre.orvel");
  fs::create_directory(sauvegardes / "coffre-2026-03-05.orvel");  // a folder is not a backup
  fs::create_symlink(dossier / "ailleurs.orvel", sauvegardes / "coffre-2026-03-06.orvel");
  // The expected order is newest first, with a before-restore copy of a day ahead of that day's
  // daily copy; a folder, a dangling link, an undated name and an unrelated name are left out, and
  // taille is the file's byte count.
  auto liste = depot::listerSauvegardes(dossier);
  ASSERT_TRUE(liste.ok());
  json j = json::array();
  for (const auto& s : liste.valeur()) j.push_back(json(depot::versJson(s)));
  EXPECT_EQ(j, json::parse(R"([
    {"nom":"coffre-2026-03-04.orvel","nature":"quotidienne","horodatage":"2026-03-04","taille":0},
    {"nom":"avant-restauration-2026-03-03-140509.orvel","nature":"avant-restauration","horodatage":"2026-03-03T14:05:09Z","taille":4},
    {"nom":"avant-restauration-2026-03-03-090000.orvel","nature":"avant-restauration","horodatage":"2026-03-03T09:00:00Z","taille":1},
    {"nom":"coffre-2026-03-03.orvel","nature":"quotidienne","horodatage":"2026-03-03","taille":3},
    {"nom":"coffre-2026-03-02.orvel","nature":"quotidienne","horodatage":"2026-03-02","taille":2}
  ])"));
}

// Through the commands, with a vault whose derivation is light.
struct BancCoffre : ::testing::Test {
  BancDialogues b;
  fs::path sauvegardes = b.dossierCoffre / "sauvegardes";

  // Writes a vault file in the bench's vault folder, built from the given password and entries.
  void creer(const std::string& motDePasse, const json& entrees) {
    fs::create_directories(b.dossierCoffre);
    ecrireOctets(b.dossierCoffre / "coffre.orvel", test::fichierCoffreDeTest(motDePasse, entrees));
  }
  Reponse ouvrir(const std::string& motDePasse) { return b.appeler("ouvrir_coffre", {{"motDePasse", motDePasse}}); }
  Reponse restaurer(const std::string& nom) { return b.appeler("restaurer_sauvegarde", {{"nom", nom}}); }
};

TEST_F(BancCoffre, LaSauvegardeQuotidienneSeFaitALOuvertureEtSonEchecNeLaBloquePas) {
  creer("ancien-mdp", {{"a", "1"}});
  b.regler("2026-03-03T10:00:00Z");
  // A wrong password is refused before any backup is made; the right one makes the day's copy,
  // identical to the vault file.
  EXPECT_EQ(rejet(ouvrir("mauvais-mdp")), "acces-refuse");
  EXPECT_FALSE(fs::exists(sauvegardes)) << "a refused opening makes no backup";
  ASSERT_EQ(ouvrir("ancien-mdp").nature, Reponse::Nature::Resultat);
  EXPECT_EQ(lireOctets(sauvegardes / "coffre-2026-03-03.orvel"), lireOctets(b.dossierCoffre / "coffre.orvel"));

  fs::remove_all(sauvegardes);
  // A file stands where the backups folder goes, so the next day's copy must fail; the opening
  // still succeeds, and one line starting with the cause prefix goes to standard error.
  ecrireOctets(sauvegardes, "un fichier là où le dossier devrait être");
  b.regler("2026-03-04T10:00:00Z");
  testing::internal::CaptureStderr();
  Reponse r = ouvrir("ancien-mdp");
  const std::string erreurs = testing::internal::GetCapturedStderr();
  EXPECT_EQ(r.nature, Reponse::Nature::Resultat);
  EXPECT_EQ(erreurs.rfind("sauvegarde quotidienne impossible : ", 0), 0u) << erreurs;
  EXPECT_EQ(erreurs.back(), '\n');
}

TEST_F(BancCoffre, ListerDemandeUnCoffreOuvert) {
  // Listing is refused while the vault is locked; after opening, the one daily copy is there.
  EXPECT_EQ(rejet(b.appeler("lister_sauvegardes")), "coffre-verrouille");
  creer("mot-de-passe", json::object());
  b.regler("2026-03-03T10:00:00Z");
  ASSERT_EQ(ouvrir("mot-de-passe").nature, Reponse::Nature::Resultat);
  Reponse r = b.appeler("lister_sauvegardes");
  ASSERT_EQ(r.valeur.size(), 1u);
  // The page is told each backup's members in this order.
  EXPECT_EQ(r.enveloppe().dump(), R"({"resultat":[{"nom":"coffre-2026-03-03.orvel","nature":"quotidienne","horodatage":"2026-03-03","taille":)" +
                                     std::to_string(fs::file_size(b.dossierCoffre / "coffre.orvel")) + "}]}");
  EXPECT_EQ(r.valeur[0]["nom"], "coffre-2026-03-03.orvel");
  EXPECT_EQ(r.valeur[0]["taille"], fs::file_size(b.dossierCoffre / "coffre.orvel"));
}

TEST_F(BancCoffre, RestaurerUneCopieDAvantUnChangementDeMotDePasse) {
  EXPECT_EQ(rejet(restaurer("coffre-2026-03-03.orvel")), "coffre-verrouille");
  creer("ancien-mdp", {{"note", "avant"}});
  b.regler("2026-03-03T10:00:00Z");
  ASSERT_EQ(ouvrir("ancien-mdp").nature, Reponse::Nature::Resultat);
  ASSERT_EQ(b.appeler("changer_mot_de_passe", {{"ancienMotDePasse", "ancien-mdp"}, {"nouveauMotDePasse", "nouveau-mdp"}}).nature,
            Reponse::Nature::Resultat);
  ASSERT_EQ(b.appeler("enregistrer_coffre", {{"entrees", {{"note", "après"}}}}).nature, Reponse::Nature::Resultat);
  const std::string actuel = lireOctets(b.dossierCoffre / "coffre.orvel");

  // Restoring at 14:05:09 first sets the current file aside under that instant's before-restore
  // name, then replaces the vault and locks it, keeping the restored copy.
  b.regler("2026-03-05T14:05:09Z");
  Reponse r = restaurer("coffre-2026-03-03.orvel");
  ASSERT_EQ(r.nature, Reponse::Nature::Resultat) << r.valeur;
  EXPECT_EQ(r.valeur, nullptr);
  EXPECT_EQ(b.appeler("etat_coffre").valeur, "verrouille");
  EXPECT_EQ(lireOctets(sauvegardes / "avant-restauration-2026-03-05-140509.orvel"), actuel);
  EXPECT_TRUE(fs::exists(sauvegardes / "coffre-2026-03-03.orvel")) << "the restored backup stays";

  b.regler("2026-03-05T14:06:00Z");
  // The restored vault answers to the old password only and holds the old entries.
  EXPECT_EQ(rejet(ouvrir("nouveau-mdp")), "acces-refuse");
  Reponse ouvert = ouvrir("ancien-mdp");
  ASSERT_EQ(ouvert.nature, Reponse::Nature::Resultat);
  EXPECT_EQ(ouvert.valeur, json({{"note", "avant"}}));

  // The copy set aside is listed before the daily copy of its day, and can be restored in turn.
  const json liste = b.appeler("lister_sauvegardes").valeur;
  // There are three copies: the one set aside, the 5th's daily copy made by the reopening at
  // 14:06, and the 3rd's.
  ASSERT_EQ(liste.size(), 3u);
  EXPECT_EQ(liste[0]["nom"], "avant-restauration-2026-03-05-140509.orvel");
  EXPECT_EQ(liste[1]["nom"], "coffre-2026-03-05.orvel");
  b.regler("2026-03-05T14:07:00Z");
  // Restoring the set-aside copy brings back the content from before the first restore.
  EXPECT_EQ(restaurer("avant-restauration-2026-03-05-140509.orvel").valeur, nullptr);
  EXPECT_EQ(lireOctets(b.dossierCoffre / "coffre.orvel"), actuel);
}

TEST_F(BancCoffre, NOuvreQueLesNomsListesEtNeChangeRienSinon) {
  creer("mot-de-passe", {{"k", "v"}});
  b.regler("2026-03-03T10:00:00Z");
  ASSERT_EQ(ouvrir("mot-de-passe").nature, Reponse::Nature::Resultat);
  // Three extra files are written: an undated name holding a valid vault, a dated name whose
  // version the code refuses, and a dated name that is not a vault.
  ecrireOctets(sauvegardes / "coffre-notes.orvel", lireOctets(b.dossierCoffre / "coffre.orvel"));
  ecrireOctets(sauvegardes / "coffre-2026-01-01.orvel", "{\"format\":\"orvel-coffre\",\"version\":2}");
  ecrireOctets(sauvegardes / "coffre-2026-01-02.orvel", "pas un coffre");
  const std::string avant = lireOctets(b.dossierCoffre / "coffre.orvel");
  const struct {
    const char* nom;
    const char* code;
  } cas[] = {
      {"../coffre.orvel", "sauvegarde-inconnue"},
      {"coffre.orvel", "sauvegarde-inconnue"},
      {"./coffre-2026-03-03.orvel", "sauvegarde-inconnue"},
      {"sauvegardes/coffre-2026-03-03.orvel", "sauvegarde-inconnue"},
      {"coffre-notes.orvel", "sauvegarde-inconnue"},
      {"coffre-2026-03-04.orvel", "sauvegarde-inconnue"},
      {"", "sauvegarde-inconnue"},
      {"coffre-2026-01-01.orvel", "version-inconnue"},
      {"coffre-2026-01-02.orvel", "fichier-illisible"},
  };
  // Paths, the vault's own name, the undated name, a date with no file and an empty name are all
  // unknown; listed names fail on their content instead.
  for (const auto& c : cas) EXPECT_EQ(rejet(restaurer(c.nom)), c.code) << c.nom;
  EXPECT_EQ(lireOctets(b.dossierCoffre / "coffre.orvel"), avant);
  EXPECT_EQ(b.appeler("etat_coffre").valeur, "ouvert");
  // Four files remain, today's daily copy and the three written above, so no before-restore copy
  // was made.
  EXPECT_EQ(contenuDuDossier(sauvegardes).size(), 4u) << "no copy set aside";
}

TEST_F(BancCoffre, UnNomAvantRestaurationDejaPrisNeChangeRien) {
  creer("mot-de-passe", {{"k", "v"}});
  b.regler("2026-03-03T10:00:00Z");
  ASSERT_EQ(ouvrir("mot-de-passe").nature, Reponse::Nature::Resultat);
  ASSERT_EQ(b.appeler("enregistrer_coffre", {{"entrees", {{"k", "w"}}}}).nature, Reponse::Nature::Resultat);
  const std::string avant = lireOctets(b.dossierCoffre / "coffre.orvel");
  // At 10:00:00 the restore would set the current file aside under this name; it is taken, so the
  // restore fails and overwrites neither file.
  ecrireOctets(sauvegardes / "avant-restauration-2026-03-03-100000.orvel", "déjà là");
  EXPECT_EQ(rejet(restaurer("coffre-2026-03-03.orvel")), "disque-inaccessible");
  EXPECT_EQ(lireOctets(b.dossierCoffre / "coffre.orvel"), avant);
  EXPECT_EQ(lireOctets(sauvegardes / "avant-restauration-2026-03-03-100000.orvel"), "déjà là");
  EXPECT_EQ(b.appeler("etat_coffre").valeur, "ouvert");
}

}  // namespace
}  // namespace orvel
