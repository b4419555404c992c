#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <fstream>

#include "commandes/executeur.hpp"
#include "coffre_outils.hpp"

namespace orvel {
namespace {

namespace fs = std::filesystem;
using test::appeler;
using test::Banc;
using test::codeDe;
using test::DossierTemporaire;

const std::string motDePasse = "premier mot de passe";
const std::string codeSecours = "0A1B2-C3D4E-F5G6H-J7K8M";
const json carte = {{"dnmade.fiches", "[{\"id\":\"f1\"}]"}, {"orvel.identite", "{\"nom\":\"É. Martin\"}"}};

std::string contenuDe(const fs::path& fichier) { return fichiers::lire(fichier).valeur(); }

// A folder holding a light vault of `carte`.
struct Depot {
  DossierTemporaire temporaire;
  fs::path dossier = temporaire.chemin() / "fr.orvel.app";
  fs::path fichier = dossier / "coffre.orvel";
  Depot() { test::deposerCoffre(dossier, test::fabriquerCoffre(motDePasse, codeSecours, carte).octets); }
};

TEST(CommandesDuCoffre, CreerPuisOuvrirAvecLeMotDePasseOuLeCodeRendu) {
  DossierTemporaire d;
  const fs::path dossier = d.chemin() / "fr.orvel.app";
  Banc banc(dossier);
  EXPECT_EQ(codeDe(appeler(banc, "creer_coffre", {{"motDePasse", "sept ca"}})), "mot-de-passe-trop-court");
  EXPECT_FALSE(fs::exists(dossier));

  Reponse creation = appeler(banc, "creer_coffre", {{"motDePasse", motDePasse}});
  ASSERT_EQ(creation.nature, Reponse::Nature::Resultat);
  const std::string code = creation.valeur.at("codeSecours");
  EXPECT_EQ(code.size(), 23u);
  EXPECT_EQ(appeler(banc, "etat_coffre").valeur, "ouvert");
  EXPECT_EQ(appeler(banc, "lire_coffre").valeur, json::object());
  const std::string premier = contenuDe(dossier / "coffre.orvel");
  EXPECT_NE(premier.find("\"memoire_kio\":65536,\"iterations\":3,\"parallelisme\":1"), std::string::npos);

  EXPECT_EQ(codeDe(appeler(banc, "creer_coffre", {{"motDePasse", "un autre mot de passe"}})), "coffre-deja-present");
  EXPECT_EQ(contenuDe(dossier / "coffre.orvel"), premier);
  EXPECT_EQ(appeler(banc, "enregistrer_coffre", {{"entrees", carte}}).nature, Reponse::Nature::Resultat);

  Banc suivant(dossier);  // the next process starts locked
  EXPECT_EQ(appeler(suivant, "etat_coffre").valeur, "verrouille");
  EXPECT_EQ(appeler(suivant, "ouvrir_coffre", {{"motDePasse", motDePasse}}).valeur, carte);
  std::string tape = code;
  std::erase(tape, '-');
  for (char& c : tape) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  Reponse secours = appeler(suivant, "ouvrir_coffre_par_secours", {{"codeSecours", tape}, {"nouveauMotDePasse", "nouveau mot"}});
  EXPECT_EQ(secours.valeur, carte) << codeDe(secours);
}

TEST(CommandesDuCoffre, ChangerDeMotDePassePuisRecupererParLeCode) {
  Depot d;
  Banc banc(d.dossier);
  EXPECT_EQ(codeDe(appeler(banc, "lire_coffre")), "coffre-verrouille");
  EXPECT_EQ(codeDe(appeler(banc, "enregistrer_coffre", {{"entrees", json::object()}})), "coffre-verrouille");
  EXPECT_EQ(codeDe(appeler(banc, "changer_mot_de_passe", {{"ancienMotDePasse", motDePasse}, {"nouveauMotDePasse", "nouveau mot"}})), "coffre-verrouille");
  EXPECT_EQ(codeDe(appeler(banc, "ouvrir_coffre", {{"motDePasse", "court"}})), "acces-refuse");
  EXPECT_EQ(appeler(banc, "ouvrir_coffre", {{"motDePasse", motDePasse}}).valeur, carte);

  const json autre = {{"b", "2"}, {"a", "1"}};
  EXPECT_EQ(appeler(banc, "enregistrer_coffre", {{"entrees", autre}}).valeur, nullptr);
  Reponse relue = appeler(banc, "lire_coffre");
  EXPECT_EQ(relue.valeur.dump(), R"({"a":"1","b":"2"})");
  // A wrong password keeps the open session open.
  EXPECT_EQ(codeDe(appeler(banc, "ouvrir_coffre", {{"motDePasse", "mauvais mot de passe"}})), "acces-refuse");
  EXPECT_EQ(appeler(banc, "etat_coffre").valeur, "ouvert");

  const auto changer = [&](const std::string& ancien, const std::string& nouveau) {
    return codeDe(appeler(banc, "changer_mot_de_passe", {{"ancienMotDePasse", ancien}, {"nouveauMotDePasse", nouveau}}));
  };
  EXPECT_EQ(changer("mauvais mot de passe", "deuxième mot"), "acces-refuse");
  EXPECT_EQ(changer(motDePasse, "sept ca"), "mot-de-passe-trop-court");
  EXPECT_EQ(changer(motDePasse, "deuxième mot"), "");
  EXPECT_EQ(appeler(banc, "enregistrer_coffre", {{"entrees", autre}}).nature, Reponse::Nature::Resultat);

  Banc apres(d.dossier);
  const auto ouvrir = [&](const std::string& mdp) { return appeler(apres, "ouvrir_coffre", {{"motDePasse", mdp}}); };
  EXPECT_EQ(codeDe(ouvrir(motDePasse)), "acces-refuse");
  EXPECT_EQ(ouvrir("deuxième mot").valeur, autre);
  // The recovery code still opens after the change; after the recovery the forgotten one does not.
  EXPECT_EQ(appeler(apres, "ouvrir_coffre_par_secours", {{"codeSecours", codeSecours}, {"nouveauMotDePasse", "troisième mot"}}).valeur, autre);
  EXPECT_EQ(codeDe(ouvrir("deuxième mot")), "acces-refuse");
  EXPECT_EQ(ouvrir("troisième mot").valeur, autre);
  EXPECT_EQ(appeler(apres, "ouvrir_coffre_par_secours", {{"codeSecours", codeSecours}, {"nouveauMotDePasse", "quatrième mot"}}).valeur, autre);
}

TEST(CommandesDuCoffre, LeCodeDeSecoursTelQuIlEstTape) {
  Depot d;
  const struct {
    const char* tape;
    const char* attendu;
  } cas[] = {
      {"0a1b2-c3d4e-f5g6h-j7k8m", ""},
      {"0A1B2 C3D4E F5G6H J7K8M", ""},
      {"0A1B2C3D4EF5G6HJ7K8M", ""},
      {" oA1B2-C3D4E-F5G6H-J7K8M\n", ""},       // O read as 0
      {"0AIB2-C3D4E-F5G6H-J7K8M", ""},          // I read as 1
      {"0AlB2-C3D4E-F5G6H-J7K8M", ""},          // l read as 1
      {"0A1B2-C3D4E-F5G6H-J7K8MX", "acces-refuse"},
      {"0A1B2-C3D4E-F5G6H-J7K8U", "acces-refuse"},
      {"", "acces-refuse"},
  };
  for (const auto& [tape, attendu] : cas) {
    Banc banc(d.dossier);
    Reponse r = appeler(banc, "ouvrir_coffre_par_secours", {{"codeSecours", tape}, {"nouveauMotDePasse", motDePasse}});
    EXPECT_EQ(codeDe(r), attendu) << tape;
    if (!*attendu) {
      EXPECT_EQ(r.valeur, carte) << tape;
    }
  }
}

TEST(CommandesDuCoffre, OrdreDesRefusDeLaRecuperation) {
  DossierTemporaire vide;
  Banc sansCoffre(vide.chemin() / "fr.orvel.app");
  EXPECT_EQ(codeDe(appeler(sansCoffre, "ouvrir_coffre_par_secours", {{"codeSecours", "x"}, {"nouveauMotDePasse", "court"}})), "coffre-absent");
  EXPECT_EQ(codeDe(appeler(sansCoffre, "ouvrir_coffre", {{"motDePasse", motDePasse}})), "coffre-absent");
  Banc sansDossier(std::nullopt);
  EXPECT_EQ(codeDe(appeler(sansDossier, "creer_coffre", {{"motDePasse", motDePasse}})), "disque-inaccessible");

  Depot d;
  Banc banc(d.dossier);
  for (const char* code : {codeSecours.c_str(), "faux"})
    EXPECT_EQ(codeDe(appeler(banc, "ouvrir_coffre_par_secours", {{"codeSecours", code}, {"nouveauMotDePasse", "sept ca"}})), "mot-de-passe-trop-court");

  std::ofstream(d.fichier) << R"({"format":"orvel-coffre","version":2})";
  EXPECT_EQ(codeDe(appeler(banc, "ouvrir_coffre", {{"motDePasse", motDePasse}})), "version-inconnue");
}

TEST(CommandesDuCoffre, LeFichierChangeDerriereLaSession) {
  Depot d;
  Banc banc(d.dossier);
  ASSERT_EQ(appeler(banc, "ouvrir_coffre", {{"motDePasse", motDePasse}}).valeur, carte);

  // A leftover temporary file is never read, and the next write replaces it.
  std::ofstream(d.dossier / "coffre.orvel.provisoire") << "reste d'une écriture interrompue";
  EXPECT_EQ(appeler(banc, "lire_coffre").valeur, carte);
  EXPECT_EQ(appeler(banc, "enregistrer_coffre", {{"entrees", carte}}).nature, Reponse::Nature::Resultat);
  EXPECT_FALSE(fs::exists(d.dossier / "coffre.orvel.provisoire"));

  // Another vault put in its place does not authenticate under the session's key.
  test::deposerCoffre(d.dossier, test::fabriquerCoffre(motDePasse, codeSecours, carte).octets);
  EXPECT_EQ(codeDe(appeler(banc, "lire_coffre")), "fichier-illisible");

  fs::remove(d.fichier);
  EXPECT_EQ(codeDe(appeler(banc, "lire_coffre")), "coffre-absent");
  EXPECT_EQ(appeler(banc, "etat_coffre").valeur, "ouvert");
  EXPECT_EQ(appeler(banc, "enregistrer_coffre", {{"entrees", carte}}).nature, Reponse::Nature::Resultat);
  EXPECT_EQ(appeler(banc, "lire_coffre").valeur, carte);
}

TEST(CommandesDuCoffre, EnregistrementsEtLecturesSimultanes) {
  Depot d;
  Banc banc(d.dossier);
  ASSERT_EQ(appeler(banc, "ouvrir_coffre", {{"motDePasse", motDePasse}}).valeur, carte);
  const auto carteNumero = [](int n) { return json{{"n", std::to_string(n)}, {"charge", std::string(1000 + 97 * n, 'x')}}; };
  std::vector<json> ecrites;
  std::mutex verrou;
  std::vector<Reponse> reponses;
  {
    Executeur executeur(banc.ctx, 4);
    for (int n = 0; n < 40; ++n) {
      auto rappel = [&](Reponse r) {
        std::lock_guard l(verrou);
        reponses.push_back(test::lue(std::move(r)));
      };
      executeur.soumettre("enregistrer_coffre", {{"entrees", carteNumero(n)}}, std::nullopt, rappel);
      executeur.soumettre("lire_coffre", json::object(), std::nullopt, rappel);
    }
    executeur.attendreFin();
  }
  ASSERT_EQ(reponses.size(), 80u);
  for (const Reponse& r : reponses) {
    ASSERT_EQ(r.nature, Reponse::Nature::Resultat) << r.valeur;
    if (r.valeur.is_object() && r.valeur != carte) {
      EXPECT_EQ(r.valeur, carteNumero(std::stoi(r.valeur.at("n").get<std::string>())));
    }
  }
  const json finale = appeler(banc, "lire_coffre").valeur;
  EXPECT_EQ(finale, carteNumero(std::stoi(finale.at("n").get<std::string>())));
}

// Writes that the file system refuses: a full disk, or a file-size limit where no disk can be mounted.
class DisqueQuiRefuse {
 public:
  enum class Moyen { DisquePlein, TailleLimitee };
  DisqueQuiRefuse(Moyen moyen, const fs::path& dossier) : moyen_(moyen), dossier_(dossier) {
    if (moyen_ == Moyen::DisquePlein) {
      fs::create_directories(dossier_);
      actif_ = ::mount("tmpfs", dossier_.c_str(), "tmpfs", 0, "size=256k") == 0;
    } else {
      getrlimit(RLIMIT_FSIZE, &avant_);
      ancienSignal_ = signal(SIGXFSZ, SIG_IGN);
      actif_ = true;
    }
  }
  // The limit takes effect only once the vault is in place.
  void limiter() {
    if (moyen_ != Moyen::TailleLimitee) return;
    rlimit limite = avant_;
    limite.rlim_cur = 200 * 1024;
    setrlimit(RLIMIT_FSIZE, &limite);
  }
  ~DisqueQuiRefuse() {
    if (moyen_ == Moyen::DisquePlein) {
      if (actif_) ::umount2(dossier_.c_str(), MNT_DETACH);
    } else {
      setrlimit(RLIMIT_FSIZE, &avant_);
      signal(SIGXFSZ, ancienSignal_);
    }
  }
  bool actif() const { return actif_; }

 private:
  Moyen moyen_;
  fs::path dossier_;
  bool actif_ = false;
  rlimit avant_{};
  sighandler_t ancienSignal_ = SIG_DFL;
};

TEST(CommandesDuCoffre, UnDisquePleinLaisseLeCoffreEtLaSession) {
  for (auto moyen : {DisqueQuiRefuse::Moyen::DisquePlein, DisqueQuiRefuse::Moyen::TailleLimitee}) {
    DossierTemporaire d;
    const fs::path dossier = d.chemin() / "fr.orvel.app";
    DisqueQuiRefuse disque(moyen, dossier);
    if (!disque.actif()) continue;  // mounting needs the right to; the size limit always works
    SCOPED_TRACE(moyen == DisqueQuiRefuse::Moyen::DisquePlein ? "disque plein" : "taille limitée");
    test::deposerCoffre(dossier, test::fabriquerCoffre(motDePasse, codeSecours, carte).octets);
    Banc banc(dossier);
    ASSERT_EQ(appeler(banc, "ouvrir_coffre", {{"motDePasse", motDePasse}}).valeur, carte);
    const std::string avant = contenuDe(dossier / "coffre.orvel");
    disque.limiter();

    const json grosse = {{"dnmade.fiches", std::string(300 * 1024, 'z')}};
    EXPECT_EQ(codeDe(appeler(banc, "enregistrer_coffre", {{"entrees", grosse}})), "disque-inaccessible");
    EXPECT_EQ(contenuDe(dossier / "coffre.orvel"), avant);
    EXPECT_EQ(appeler(banc, "etat_coffre").valeur, "ouvert");
    EXPECT_EQ(appeler(banc, "lire_coffre").valeur, carte);
    EXPECT_EQ(appeler(banc, "enregistrer_coffre", {{"entrees", carte}}).nature, Reponse::Nature::Resultat);
  }
}

}  // namespace
}  // namespace orvel
