#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>

#include "coffre_outils.hpp"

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

}  // namespace
}  // namespace orvel
