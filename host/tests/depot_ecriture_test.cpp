#include <signal.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <random>

#include "coffre_outils.hpp"
#include "depot/sauvegardes.hpp"

namespace orvel {
namespace {

namespace fs = std::filesystem;
using test::appeler;
using test::Banc;
using test::DossierTemporaire;

const std::string motDePasse = "mot de passe du test";

// The k-th map: its size grows with k and every byte says which map it is.
json carteNumero(int k) {
  return {{"n", std::to_string(k)}, {"charge", std::string(4096 * (k % 64), static_cast<char>('a' + k % 26))}};
}

// A child saves maps k, k+1, ... in a loop and reports each completed save on a pipe; it is
// killed at a random moment. The vault must then open with the password and hold one whole map:
// the last one reported, or the one whose rename happened just before the kill.
TEST(EcritureDuCoffre, SurvitAUnArretBrutalAToutInstant) {
  DossierTemporaire d;
  const fs::path dossier = d.chemin() / "fr.orvel.app";
  test::deposerCoffre(dossier, test::fabriquerCoffre(motDePasse, "ABCDE", carteNumero(0)).octets);
  Banc banc(dossier);
  ASSERT_EQ(appeler(banc, "ouvrir_coffre", {{"motDePasse", motDePasse}}).valeur, carteNumero(0));

  // Kills spread over about three saves, whatever this machine's disk and build cost per save.
  const auto debut = std::chrono::steady_clock::now();
  ASSERT_EQ(appeler(banc, "enregistrer_coffre", {{"entrees", carteNumero(0)}}).nature, Reponse::Nature::Resultat);
  const auto dureeUs = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - debut).count();
  std::mt19937 hasard(std::random_device{}());
  std::uniform_int_distribution<long> attenteUs(0, 3 * dureeUs + 1000);
  int dernierConfirme = 0;
  int interrompues = 0;
  constexpr int arrets = 200;
  for (int essai = 0; essai < arrets; ++essai) {
    int tube[2];
    ASSERT_EQ(pipe(tube), 0);
    const int premier = dernierConfirme + 1;
    const pid_t enfant = fork();
    ASSERT_GE(enfant, 0);
    if (enfant == 0) {
      close(tube[0]);
      for (int k = premier;; ++k) {
        if (appeler(banc, "enregistrer_coffre", {{"entrees", carteNumero(k)}}).nature != Reponse::Nature::Resultat) _exit(3);
        if (write(tube[1], &k, sizeof k) != sizeof k) _exit(4);
      }
    }
    close(tube[1]);
    usleep(attenteUs(hasard));
    kill(enfant, SIGKILL);
    int statut = 0;
    waitpid(enfant, &statut, 0);
    ASSERT_TRUE(WIFSIGNALED(statut)) << "l'enfant s'est arrêté seul : " << WEXITSTATUS(statut);
    int k;
    while (read(tube[0], &k, sizeof k) == sizeof k) dernierConfirme = k;
    close(tube[0]);

    Banc verification(dossier);
    Reponse ouverte = appeler(verification, "ouvrir_coffre", {{"motDePasse", motDePasse}});
    ASSERT_EQ(ouverte.nature, Reponse::Nature::Resultat) << "essai " << essai << " : " << ouverte.valeur;
    const int trouve = std::stoi(ouverte.valeur.at("n").get<std::string>());
    ASSERT_TRUE(trouve == dernierConfirme || trouve == dernierConfirme + 1)
        << "essai " << essai << " : carte " << trouve << ", dernière confirmée " << dernierConfirme;
    ASSERT_EQ(ouverte.valeur, carteNumero(trouve)) << "essai " << essai;
    if (trouve != dernierConfirme) ++interrompues;
    dernierConfirme = trouve;
  }
  std::cout << arrets << " arrêts, " << dernierConfirme << " cartes enregistrées, " << interrompues
            << " arrêts entre le renommage et la confirmation\n";
}

TEST(EcritureDuCoffre, UnNouveauCoffreNeRemplaceJamaisLAncien) {
  DossierTemporaire d;
  const fs::path dossier = d.chemin() / "a" / "b";
  ASSERT_TRUE(depot::ecrireNouveauFichierCoffre(dossier, "premier").ok());
  auto echec = depot::ecrireNouveauFichierCoffre(dossier, "second");
  ASSERT_FALSE(echec.ok());
  EXPECT_EQ(echec.erreur().description, "un coffre existe déjà");
  EXPECT_EQ(echec.erreur().versCode(), Erreur::CoffreDejaPresent);
  EXPECT_EQ(fichiers::lire(dossier / "coffre.orvel").valeur(), "premier");

  // A dated copy never takes a name already present, and leaves nothing aside when refused.
  ASSERT_TRUE(fichiers::ecrire(dossier / "copie", "x", fichiers::Mode::Creer).ok());
  EXPECT_EQ(fichiers::ecrire(dossier / "copie", "y", fichiers::Mode::Creer).erreur().versCode(),
            Erreur::CoffreDejaPresent);
  EXPECT_EQ(fichiers::lire(dossier / "copie").valeur(), "x");
  EXPECT_FALSE(fs::exists(dossier / "copie.provisoire"));
  EXPECT_EQ(depot::lireFichierCoffre(d.chemin()).erreur(), Erreur::CoffreAbsent);
  fs::create_directories(d.chemin() / "c" / "coffre.orvel");
  EXPECT_EQ(depot::lireFichierCoffre(d.chemin() / "c").erreur(), Erreur::DisqueInaccessible);
}

// A write that fails before its rename leaves the file as it was, whatever the mode; a picked
// target that cannot be flushed (a character device) is still written.
TEST(EcritureSure, UnEchecLaisseLeFichierIntactDansChaqueMode) {
  DossierTemporaire d;
  for (const auto mode : {fichiers::Mode::Remplacer, fichiers::Mode::Creer}) {
    const fs::path fichier = d.chemin() / (mode == fichiers::Mode::Remplacer ? "remplace" : "cree");
    if (mode == fichiers::Mode::Remplacer) {
      ASSERT_TRUE(fichiers::ecrire(fichier, "ancien", mode).ok());
    }
    fs::path provisoire = fichier;
    provisoire += ".provisoire";
    fs::create_directory(provisoire);  // the aside file cannot be opened for writing
    auto echec = fichiers::ecrire(fichier, "nouveau", mode);
    ASSERT_FALSE(echec.ok());
    EXPECT_EQ(echec.erreur().versCode(), Erreur::DisqueInaccessible);
    if (mode == fichiers::Mode::Remplacer)
      EXPECT_EQ(fichiers::lire(fichier).valeur(), "ancien");
    else
      EXPECT_FALSE(fs::exists(fichier));
    fs::remove(provisoire);
    ASSERT_TRUE(fichiers::ecrire(fichier, "nouveau", mode).ok());
    EXPECT_EQ(fichiers::lire(fichier).valeur(), "nouveau");
    EXPECT_FALSE(fs::exists(provisoire));
  }
  EXPECT_TRUE(fichiers::ecrire("/dev/null", "octets", fichiers::Mode::FichierChoisi).ok());
}

mode_t droits(const fs::path& chemin) {
  struct stat infos {};
  EXPECT_EQ(::lstat(chemin.c_str(), &infos), 0) << chemin;
  return infos.st_mode & 07777;
}

// The aside name is always a new file of the owner: a link planted there is neither followed nor
// kept, a left-over file is not reused with its rights, and what it becomes is the owner's only.
TEST(EcritureSure, LeFichierAsideEstToujoursNeufEtPrive) {
  DossierTemporaire d;
  const mode_t masque = ::umask(022);
  for (const auto mode : {fichiers::Mode::Remplacer, fichiers::Mode::Creer}) {
    const fs::path fichier = d.chemin() / (mode == fichiers::Mode::Remplacer ? "remplace" : "cree");
    fs::path provisoire = fichier;
    provisoire += ".provisoire";
    const fs::path cible = d.chemin() / "cible-du-lien";
    ASSERT_TRUE(fichiers::ecrire(cible, "intact", fichiers::Mode::FichierChoisi).ok());
    fs::create_symlink(cible, provisoire);
    ASSERT_TRUE(fichiers::ecrire(fichier, "secret", mode).ok());
    EXPECT_EQ(fichiers::lire(cible).valeur(), "intact");
    EXPECT_EQ(fichiers::lire(fichier).valeur(), "secret");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(fichier)));
    EXPECT_EQ(droits(fichier), 0600u);

    fs::remove(fichier);
    ASSERT_TRUE(fichiers::ecrire(provisoire, "reste d'un arrêt", fichiers::Mode::FichierChoisi).ok());
    ::chmod(provisoire.c_str(), 0644);
    ASSERT_TRUE(fichiers::ecrire(fichier, "secret", mode).ok());
    EXPECT_EQ(droits(fichier), 0600u);
    EXPECT_FALSE(fs::exists(fs::symlink_status(provisoire)));
  }

  // A picked document keeps the user's usual rights; a picked secret is the owner's only, also
  // over an older file that others could read.
  const fs::path document = d.chemin() / "document.xlsx", secret = d.chemin() / "transfert.orvel";
  ASSERT_TRUE(fichiers::ecrire(document, "x", fichiers::Mode::FichierChoisi).ok());
  EXPECT_EQ(droits(document), 0644u);
  ASSERT_TRUE(fichiers::ecrire(secret, "ancien", fichiers::Mode::FichierChoisi).ok());
  ::chmod(secret.c_str(), 0644);
  ASSERT_TRUE(fichiers::ecrire(secret, "y", fichiers::Mode::FichierChoisiPrive).ok());
  EXPECT_EQ(droits(secret), 0600u);
  ::umask(masque);
}

TEST(EcritureSure, LesDossiersDuCoffreSontPrives) {
  DossierTemporaire d;
  const mode_t masque = ::umask(022);
  const fs::path dossier = d.chemin() / "share" / "fr.orvel.app";
  ASSERT_TRUE(depot::ecrireNouveauFichierCoffre(dossier, "coffre").ok());
  EXPECT_EQ(droits(dossier), 0700u);
  EXPECT_EQ(droits(dossier.parent_path()), 0755u) << "the parents keep the usual rights";
  ASSERT_TRUE(depot::faireSauvegardeQuotidienne(dossier, std::chrono::system_clock::now()).ok());
  EXPECT_EQ(droits(dossier / "sauvegardes"), 0700u);

  // Folders left open by an older version are narrowed at the next write.
  ::chmod(dossier.c_str(), 0755);
  ::chmod((dossier / "sauvegardes").c_str(), 0755);
  ASSERT_TRUE(depot::ecrireFichierCoffre(dossier, "coffre").ok());
  ASSERT_TRUE(depot::faireSauvegardeQuotidienne(dossier, std::chrono::system_clock::now()).ok());
  EXPECT_EQ(droits(dossier), 0700u);
  EXPECT_EQ(droits(dossier / "sauvegardes"), 0700u);
  ::umask(masque);
}

}  // namespace
}  // namespace orvel
