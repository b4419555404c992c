// The updater: minisign signatures made by Debian's minisign, the release manifest, and the two
// commands end to end against an HTTPS server on the loopback address whose self-signed
// certificate only these tests trust.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gio/gio.h>
#include <gtest/gtest.h>

#include "coffre/base64.hpp"
#include "commandes/table.hpp"
#include "configuration_mise_a_jour.hpp"
#include "mise_a_jour/executable.hpp"
#include "mise_a_jour/manifeste.hpp"
#include "mise_a_jour/minisign.hpp"
#include "outils_test.hpp"

namespace orvel {
namespace {

namespace fs = std::filesystem;
namespace mm = mise_a_jour::minisign;
using test::DossierTemporaire;

// Python script that ServeurHttps starts; it is given the folder to serve, the certificate and the
// key, all resolved from ORVEL_TESTS_DIR.
const fs::path scriptServeur = fs::path(ORVEL_TESTS_DIR) / "donnees" / "mise_a_jour" / "serveur_https.py";

// Reads the whole file in binary mode, so line endings and every byte stay exactly as written.
std::string lire(const fs::path& p) {
  std::stringstream texte;
  texte << std::ifstream(p, std::ios::binary).rdbuf();
  return texte.str();
}

// Truncates or creates the file and writes the bytes in binary mode.
void ecrire(const fs::path& p, std::string_view texte) {
  std::ofstream(p, std::ios::binary) << texte;
}

// Standard output and error are discarded so the tools' messages do not mix with the test report.
// Standard input comes from /dev/null so nothing can wait on the terminal. An ASSERT here only
// returns from lancer: the calling test goes on, and a failed command shows up later as a missing
// file or a failed read.
void lancer(const std::string& commande) {
  ASSERT_EQ(std::system((commande + " >/dev/null 2>&1 </dev/null").c_str()), 0) << commande;
}

// A key pair made by minisign, without a password.
struct Cle {
  fs::path publique, secrete;
  // Gives the key itself, the second line of the .pub file. The test below shows that
  // lireClePublique also accepts the whole file.
  std::string base64() const {
    std::istringstream lignes(lire(publique));
    std::string ligne;
    std::getline(lignes, ligne);  // its untrusted comment
    std::getline(lignes, ligne);
    return ligne;
  }
};

// -G makes the pair and -W leaves the secret key without a password. Paths are put in single
// quotes for the shell, so they may hold spaces but not quotes.
Cle creerCle(const fs::path& dossier, const std::string& nom) {
  Cle c{dossier / (nom + ".pub"), dossier / (nom + ".key")};
  lancer("minisign -G -W -p '" + c.publique.string() + "' -s '" + c.secrete.string() + "'");
  return c;
}

// The signature file of `fichier`, in the legacy or the pre-hashed algorithm.
std::string signer(const Cle& cle, const fs::path& fichier, bool heritee, const std::string& commentaire = "orvel") {
  const fs::path signature = fichier.string() + ".minisig";
  lancer("minisign -S " + std::string(heritee ? "-l " : "") + "-s '" + cle.secrete.string() + "' -m '" +
         fichier.string() + "' -x '" + signature.string() + "' -t '" + commentaire + "'");
  return lire(signature);
}

// A view over the string's bytes without copying. It is valid only while `s` lives, which covers
// the temporaries passed within one expression below.
std::span<const unsigned char> octets(const std::string& s) {
  return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

TEST(Minisign, VerifieLesDeuxAlgorithmesEtLeCommentaireFiable) {
  DossierTemporaire d;
  const Cle cle = creerCle(d.chemin(), "cle"), autre = creerCle(d.chemin(), "autre");
  const auto publique = mm::lireClePublique(lire(cle.publique));  // the whole file reads too
  ASSERT_TRUE(publique) << publique.erreur();
  const auto publiqueAutre = mm::lireClePublique(autre.base64());
  ASSERT_TRUE(publiqueAutre) << publiqueAutre.erreur();
  const std::string donnees = "#!/bin/sh\necho nouvelle version\n";
  ecrire(d.chemin() / "paquet", donnees);

  // true signs with -l and must read back as Ed; false must read back as the pre-hashed
  // EdPrehache.
  for (const bool heritee : {true, false}) {
    SCOPED_TRACE(heritee ? "Ed" : "ED");
    const auto signature = mm::lireSignature(signer(cle, d.chemin() / "paquet", heritee, "orvel 0.5.0"));
    ASSERT_TRUE(signature) << signature.erreur();
    EXPECT_EQ(signature.valeur().algorithme, heritee ? mm::Algorithme::Ed : mm::Algorithme::EdPrehache);
    EXPECT_EQ(signature.valeur().commentaireFiable, "orvel 0.5.0");
    EXPECT_TRUE(mm::verifier(octets(donnees), signature.valeur(), publique.valeur()));

    std::string modifiees = donnees;
    // One bit flipped, same length: the signature must no longer match.
    modifiees[3] ^= 1;
    EXPECT_EQ(mm::verifier(octets(modifiees), signature.valeur(), publique.valeur()).erreur(), "signature invalide");
    EXPECT_EQ(mm::verifier(octets(donnees.substr(0, 10)), signature.valeur(), publique.valeur()).erreur(),
              "signature invalide");
    // A key id that differs is reported apart from a bad signature, before any signature check.
    EXPECT_EQ(mm::verifier(octets(donnees), signature.valeur(), publiqueAutre.valeur()).erreur(),
              "signature faite par une autre clé");
    // Only the trusted comment changes, so it is the global signature over the comment that must
    // catch it.
    auto commentaireChange = signature.valeur();
    commentaireChange.commentaireFiable = "orvel 9.9.9";
    EXPECT_EQ(mm::verifier(octets(donnees), commentaireChange, publique.valeur()).erreur(), "commentaire fiable altéré");
  }
}

// Base64 of `prefixe` followed by `n` bytes.
std::string base64De(const std::string& prefixe, std::size_t n) {
  // The bytes are padded with 0x5a, so only the prefix and the length vary between cases.
  std::vector<unsigned char> b(prefixe.begin(), prefixe.end());
  b.resize(prefixe.size() + n, 0x5a);
  return coffre::base64::encoder(b);
}

TEST(Minisign, RefuseLesTextesMalformes) {
  // 42 bytes: the two-byte algorithm "Ed" and 40 more, the length a public key must have here.
  const std::string cle = base64De("Ed", 40);
  ASSERT_TRUE(mm::lireClePublique(cle));
  // Refused: empty, one byte short or over, unknown algorithm, stray padding, two lines, or a
  // comment line alone.
  for (const std::string& texte : {std::string(), base64De("Ed", 39), base64De("Ed", 41), base64De("EE", 40),
                                  cle + "=", cle + "\n" + cle, std::string("untrusted comment: x")})
    EXPECT_FALSE(mm::lireClePublique(texte)) << texte;

  // A signature line is 74 bytes with its algorithm, and the global signature is 64 bytes.
  const std::string sig = base64De("ED", 72), globale = base64De("", 64);
  const std::string bonne = "untrusted comment: s\n" + sig + "\ntrusted comment: t\n" + globale + "\n";
  ASSERT_TRUE(mm::lireSignature(bonne));
  // CRLF line endings and a missing final newline are accepted, with the legacy "Ed" algorithm.
  ASSERT_TRUE(mm::lireSignature("untrusted comment: s\r\n" + base64De("Ed", 72) + "\r\ntrusted comment: t\r\n" + globale));
  for (const std::string& texte : {
           std::string(),
           "untrusted comment: s\n" + sig + "\ntrusted comment: t\n",                     // no global signature
           "comment: s\n" + sig + "\ntrusted comment: t\n" + globale,                     // first line
           "untrusted comment: s\n" + sig + "\ncomment: t\n" + globale,                   // third line
           "untrusted comment: s\n" + base64De("ED", 71) + "\ntrusted comment: t\n" + globale,
           "untrusted comment: s\n" + base64De("EE", 72) + "\ntrusted comment: t\n" + globale,
           "untrusted comment: s\n" + sig + "\ntrusted comment: t\n" + base64De("", 63),
           "untrusted comment: s\n" + sig + " \ntrusted comment: t\n" + globale,          // not canonical
           bonne + "en trop\n"})
    EXPECT_FALSE(mm::lireSignature(texte)) << texte;
}

TEST(Manifeste, VersionsEtManifestesMalformes) {
  using mise_a_jour::lireVersion;
  // Fields compare as numbers: 9 < 10 in the minor field, whatever the text order.
  EXPECT_LT(*lireVersion("0.9.9"), *lireVersion("0.10.0"));
  EXPECT_LT(*lireVersion("0.4.1"), *lireVersion("1.0.0"));
  EXPECT_EQ(*lireVersion("0.4.1"), *lireVersion("0.4.1"));
  // Refused: not three fields, a leading zero, a sign, spaces, a prefix or suffix, an empty field,
  // and a field too large to hold.
  for (const char* v : {"", "1.2", "1.2.3.4", "01.2.3", "1.2.-3", "1.2.3 ", " 1.2.3", "v1.2.3", "1.2.3-rc1", "1..3",
                        "99999999999999999999999.0.0"})
    EXPECT_FALSE(lireVersion(v)) << v;

  const std::string bon =
      R"({"version":"0.5.0","notes":"n","date":"2027-01-10T08:00:00Z","plateformes":{"linux-x86_64":{"adresse":"https://o/p","signature":"s"}}})";
  const auto m = mise_a_jour::lireManifeste(bon);
  ASSERT_TRUE(m) << m.erreur();
  EXPECT_EQ(m.valeur().plateformes.at("linux-x86_64").adresse, "https://o/p");
  EXPECT_TRUE(mise_a_jour::lireManifeste(R"({"version":"0.5.0","date":"d","plateformes":{}})"));  // notes optional
  // Refused: not an object, a malformed or non-text version, a missing date or platform map, notes
  // that are not text, a platform that is not an object, a missing signature, and an http address.
  for (const char* texte : {
           "", "[]", "{", R"({"version":"0.5","date":"d","plateformes":{}})",
           R"({"version":5,"date":"d","plateformes":{}})", R"({"version":"0.5.0","plateformes":{}})",
           R"({"version":"0.5.0","date":"d"})", R"({"version":"0.5.0","date":"d","notes":3,"plateformes":{}})",
           R"({"version":"0.5.0","date":"d","plateformes":{"linux-x86_64":"https://o/p"}})",
           R"({"version":"0.5.0","date":"d","plateformes":{"linux-x86_64":{"adresse":"https://o/p"}}})",
           R"({"version":"0.5.0","date":"d","plateformes":{"linux-x86_64":{"adresse":"http://o/p","signature":"s"}}})"})
    EXPECT_FALSE(mise_a_jour::lireManifeste(texte)) << texte;
  // One byte over the size cap is refused even though it is only spaces, so the cap is checked on
  // raw size.
  EXPECT_FALSE(mise_a_jour::lireManifeste(std::string(mise_a_jour::tailleMaximaleManifesteOctets + 1, ' ')));
}

// A binary under a private bin folder is replaceable. One under /usr/bin is not, even when reached
// through "..". A package marker under the same root also makes it system-managed.
TEST(MiseAJour, UnExecutableDuSystemeNeSeRemplacePas) {
  DossierTemporaire d;
  fs::create_directories(d.chemin() / "bin");
  ecrire(d.chemin() / "bin" / "orvel", "ancien");
  EXPECT_FALSE(mise_a_jour::gereParLeSysteme(d.chemin() / "bin" / "orvel"));
  EXPECT_TRUE(mise_a_jour::gereParLeSysteme("/usr/bin/orvel"));
  EXPECT_TRUE(mise_a_jour::gereParLeSysteme("/usr/local/bin/../bin/orvel"));
  fs::create_directories(d.chemin() / "share" / "orvel");
  ecrire(d.chemin() / mise_a_jour::marqueurPaquet, "");
  EXPECT_TRUE(mise_a_jour::gereParLeSysteme(d.chemin() / "bin" / "orvel"));
}

// Restarts asked for by the commands.
class FenetreTemoin : public Fenetre {
 public:
  // Always available. Closing does nothing and restarts are only counted, so a test can check how
  // many an install asked for.
  bool disponible() const override { return true; }
  void fermer() override {}
  void redemarrer() override { ++redemarrages; }
  int redemarrages = 0;
};

// The loopback HTTPS server serving `servis` with serveur.pem and serveur.key of `racine`; its
// address, empty when it did not start. It stops when its standard input closes.
struct ServeurHttps {
  // Stays null when the process cannot be spawned; the destructor then does nothing.
  GSubprocess* processus = nullptr;
  std::string base;

  ServeurHttps(const fs::path& servis, const fs::path& racine) {
    processus = g_subprocess_new(
        static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_PIPE), nullptr,
        "/usr/bin/python3", scriptServeur.c_str(), servis.c_str(), (racine / "serveur.pem").c_str(),
        (racine / "serveur.key").c_str(), nullptr);
    if (!processus) return;
    GDataInputStream* sortie = g_data_input_stream_new(g_subprocess_get_stdout_pipe(processus));
    // Blocks until the server prints its port on the first stdout line. If it exits first, no line
    // comes and `base` stays empty, which callers check.
    if (char* port = g_data_input_stream_read_line(sortie, nullptr, nullptr, nullptr)) {
      base = "https://127.0.0.1:" + std::string(port) + "/";
      g_free(port);
    }
    g_object_unref(sortie);
  }
  ~ServeurHttps() {
    if (!processus) return;
    // Closing stdin tells the script to stop. The wait reaps it before the last reference is
    // dropped.
    g_output_stream_close(g_subprocess_get_stdin_pipe(processus), nullptr, nullptr);
    g_subprocess_wait(processus, nullptr, nullptr);
    g_object_unref(processus);
  }
};

// One server, one certificate, two keys and the signed packages for the whole suite.
class MiseAJourReseau : public ::testing::Test {
 protected:
  // Runs once for the suite. The shared objects are created with new and freed in
  // TearDownTestSuite, so they outlive each test fixture.
  static void SetUpTestSuite() {
    dossier_ = new DossierTemporaire;
    const fs::path racine = dossier_->chemin(), servis = racine / "servis";
    fs::create_directories(servis);
    // Self-signed P-256 certificate with an IP subjectAltName, so a client that trusts this file
    // accepts the host 127.0.0.1. It is valid for two days.
    lancer("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=127.0.0.1"
           " -addext subjectAltName=IP:127.0.0.1 -keyout '" + (racine / "serveur.key").string() + "' -out '" +
           (racine / "serveur.pem").string() + "'");
    cle_ = new Cle(creerCle(racine, "cle"));
    autreCle_ = new Cle(creerCle(racine, "autre"));
    // paquet and paquet-herite hold the same bytes, signed with the two algorithms.
    ecrire(servis / "paquet", paquet());
    ecrire(servis / "autre-paquet", "#!/bin/sh\necho autre\n");
    ecrire(servis / "paquet-herite", paquet());
    const std::string pre = signer(*cle_, servis / "paquet", false);
    const std::string herite = signer(*cle_, servis / "paquet-herite", true);
    // A valid signature by the right key but over autre-paquet: listed for paquet, it cannot
    // match.
    const std::string deLAutre = signer(*cle_, servis / "autre-paquet", false);
    // The right bytes signed by the key the build does not trust.
    const std::string parAutreCle = signer(*autreCle_, servis / "paquet", false);

    serveur_ = new ServeurHttps(servis, racine);
    // If the server did not start, base_ stays null and every test's SetUp fails on it.
    ASSERT_FALSE(serveur_->base.empty()) << "serveur non démarré";
    base_ = new std::string(serveur_->base);

    // Writes a manifest naming one platform, linux-x86_64 unless given, with the package address
    // and the text of its signature.
    const auto manifeste = [&](const char* nom, const char* version, const std::string& adresse, const std::string& signature,
                               const char* plateforme = "linux-x86_64") {
      ecrire(servis / nom, json{{"version", version}, {"notes", "Des corrections."}, {"date", "2027-01-10T08:00:00Z"},
                                {"plateformes", {{plateforme, {{"adresse", adresse}, {"signature", signature}}}}}}
                               .dump());
    };
    manifeste("nouveau.json", "0.5.0", *base_ + "paquet", pre);
    manifeste("herite.json", "0.5.0", *base_ + "paquet-herite", herite);
    manifeste("ancien.json", "0.4.0", *base_ + "paquet", pre);
    manifeste("egal.json", "0.4.1", *base_ + "paquet", pre);
    manifeste("autre-plateforme.json", "0.5.0", *base_ + "paquet", pre, "windows-x86_64");
    manifeste("mauvaise-signature.json", "0.5.0", *base_ + "paquet", deLAutre);
    manifeste("autre-cle.json", "0.5.0", *base_ + "paquet", parAutreCle);
    manifeste("tronque.json", "0.5.0", *base_ + "tronque/paquet", pre);
    // No file "rien" is written, so the download of the package fails.
    manifeste("absent.json", "0.5.0", *base_ + "rien", pre);
    // Cut-off JSON, so the manifest cannot be read.
    ecrire(servis / "illisible.json", "{\"version\":");
  }

  static void TearDownTestSuite() {
    delete serveur_;
    delete base_;
    delete cle_;
    delete autreCle_;
    delete dossier_;
  }

  // Over 200000 bytes. One test sets the size cap to exactly one byte below this size.
  static std::string paquet() { return "#!/bin/sh\necho 0.5.0\n" + std::string(200000, 'x') + "\n"; }

  // Each test gets a fresh install folder whose bin holds only the old executable. Current version
  // 0.4.1 makes 0.5.0 newer and 0.4.0 or 0.4.1 not. Only the test certificate is trusted, with a
  // ten-second network delay.
  void SetUp() override {
    ASSERT_TRUE(base_) << "serveur non démarré";
    fs::create_directories(installe_.chemin() / "bin");
    ecrire(executable(), "ancien programme");
    fs::permissions(executable(), fs::perms(0755));
    configuration_.clePublique = cle_->base64();
    configuration_.versionCourante = "0.4.1";
    configuration_.pageVersions = mise_a_jour::compilee::pageVersions;
    configuration_.reseau.autorite = dossier_->chemin() / "serveur.pem";
    configuration_.reseau.delaiSecondes = 10;
    configuration_.executable = executable();
    ctx_.miseAJour = &configuration_;
  }

  fs::path executable() const { return installe_.chemin() / "bin" / "orvel"; }
  void servir(const std::string& manifeste) { configuration_.adresseManifeste = *base_ + manifeste; }
  Reponse appeler(const char* commande) { return executer(ctx_, commande, nullptr, nullptr); }

  // Besides the rejection, checks that bin still holds one entry: no downloaded or temporary file
  // is left beside the executable.
  void attendreInchange(const Reponse& r) {
    EXPECT_EQ(r.nature, Reponse::Nature::Rejet);
    EXPECT_EQ(r.valeur, json("mise-a-jour-impossible"));
    EXPECT_EQ(lire(executable()), "ancien programme");
    EXPECT_EQ(fenetre_.redemarrages, 0);
    EXPECT_EQ(std::distance(fs::directory_iterator(executable().parent_path()), fs::directory_iterator()), 1);
  }

  // Shared by every test of the suite, set in SetUpTestSuite and freed in TearDownTestSuite.
  static inline DossierTemporaire* dossier_ = nullptr;
  static inline Cle* cle_ = nullptr;
  static inline Cle* autreCle_ = nullptr;
  static inline ServeurHttps* serveur_ = nullptr;
  static inline std::string* base_ = nullptr;

  // Declaration order matters: ouvreur_ uses installe_'s path, and ctx_ takes references to the
  // members declared above it.
  DossierTemporaire installe_;
  mise_a_jour::Configuration configuration_;
  Session session_;
  DernierExport dernierExport_;
  services::DialoguesAbsents dialogues_;
  // Records each page it is asked to open as one JSON line in ouvreur.jsonl, which the tests read
  // back.
  services::OuvreurJournal ouvreur_{installe_.chemin() / "ouvreur.jsonl", std::nullopt};
  test::HorlogeReglable horloge_;
  FenetreTemoin fenetre_;
  Contexte ctx_{session_, dernierExport_, dialogues_, ouvreur_, horloge_, fenetre_, std::nullopt};
};

// A newer version with either algorithm is available. Older, equal or absent for this platform
// means up to date. The wrong key, unreadable JSON or a missing manifest makes the check
// impossible.
TEST_F(MiseAJourReseau, LaVerificationDitCeQueLeManifesteOffre) {
  const json disponible = {{"issue", "disponible"}, {"version", "0.5.0"}, {"notes", "Des corrections."}};
  const json aJour = {{"issue", "a-jour"}}, impossible = {{"issue", "impossible"}};
  const struct {
    const char* manifeste;
    json attendu;
  } cas[] = {
      {"nouveau.json", disponible},     {"herite.json", disponible},
      {"ancien.json", aJour},           {"egal.json", aJour},
      {"autre-plateforme.json", aJour},  // nothing to install here
      {"autre-cle.json", impossible},   {"illisible.json", impossible},
      {"rien.json", impossible},        // 404
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.manifeste);
    // Only the manifest address changes between cases; the other settings stay as SetUp left them.
    servir(c.manifeste);
    const Reponse r = appeler("verifier_mise_a_jour");
    EXPECT_EQ(r.nature, Reponse::Nature::Resultat);
    EXPECT_EQ(r.valeur, c.attendu);
  }
}

TEST_F(MiseAJourReseau, SansConfianceNiServeurLaVerificationEstImpossible) {
  {
    // A server of its own: a TLS session already trusted on the other one would be resumed.
    ServeurHttps autre(dossier_->chemin() / "servis", dossier_->chemin());
    ASSERT_FALSE(autre.base.empty());
    configuration_.adresseManifeste = autre.base + "nouveau.json";
    configuration_.reseau.autorite.reset();  // the system's authorities do not know the test's certificate
    EXPECT_EQ(appeler("verifier_mise_a_jour").valeur, json({{"issue", "impossible"}}));
  }
  configuration_.reseau.autorite = dossier_->chemin() / "serveur.pem";
  configuration_.clePublique = "";  // a build without a release key
  EXPECT_EQ(appeler("verifier_mise_a_jour").valeur, json({{"issue", "impossible"}}));
  configuration_.clePublique = cle_->base64();
  // Nothing listens on port 1 of the loopback address, so the connection itself fails.
  configuration_.adresseManifeste = "https://127.0.0.1:1/manifeste.json";
  EXPECT_EQ(appeler("verifier_mise_a_jour").valeur, json({{"issue", "impossible"}}));
}

TEST_F(MiseAJourReseau, InstalleLePaquetSigneEtRedemarre) {
  for (const char* manifeste : {"nouveau.json", "herite.json"}) {
    SCOPED_TRACE(manifeste);
    // Reset each time: the first round replaced the executable, and 0750 checks that the mode is
    // carried over rather than set to a default.
    ecrire(executable(), "ancien programme");
    fs::permissions(executable(), fs::perms(0750));
    servir(manifeste);
    const Reponse r = appeler("installer_mise_a_jour");
    EXPECT_EQ(r.nature, Reponse::Nature::Resultat);
    EXPECT_EQ(r.valeur, json({{"issue", "installee"}}));
    EXPECT_EQ(lire(executable()), paquet());
    EXPECT_EQ(fs::status(executable()).permissions(), fs::perms(0750));  // still runnable as before
    EXPECT_EQ(std::distance(fs::directory_iterator(executable().parent_path()), fs::directory_iterator()), 1);
  }
  // fenetre_ belongs to this test, so the two successful installs give exactly two restarts.
  EXPECT_EQ(fenetre_.redemarrages, 2);
}

TEST_F(MiseAJourReseau, UnPaquetDouteuxNeRemplaceRien) {
  // Every case must be rejected with the old program intact: wrong bytes, wrong key, truncated or
  // missing package, and a version not newer.
  for (const char* manifeste : {"mauvaise-signature.json", "autre-cle.json", "tronque.json", "absent.json",
                                "ancien.json", "egal.json"}) {
    SCOPED_TRACE(manifeste);
    servir(manifeste);
    attendreInchange(appeler("installer_mise_a_jour"));
  }
  servir("nouveau.json");
  configuration_.clePublique = autreCle_->base64();  // the build trusts another key
  attendreInchange(appeler("installer_mise_a_jour"));
  configuration_.clePublique = cle_->base64();
  // One byte below the package size, so the download must be refused for size alone.
  configuration_.tailleMaximalePaquetOctets = paquet().size() - 1;
  attendreInchange(appeler("installer_mise_a_jour"));
}

TEST_F(MiseAJourReseau, InstalleParLeGestionnaireDePaquetsOuvreLaPageDesVersions) {
  servir("nouveau.json");
  fs::create_directories(installe_.chemin() / "share" / "orvel");
  // The marker makes the install system-managed. The command only opens the release page and
  // neither replaces the binary nor restarts.
  ecrire(installe_.chemin() / mise_a_jour::marqueurPaquet, "");
  const Reponse r = appeler("installer_mise_a_jour");
  EXPECT_EQ(r.valeur, json({{"issue", "gestionnaire-de-paquets"}}));
  EXPECT_EQ(lire(installe_.chemin() / "ouvreur.jsonl"), (json{{"ouvrir", mise_a_jour::compilee::pageVersions}}.dump() + "\n"));
  EXPECT_EQ(lire(executable()), "ancien programme");
  EXPECT_EQ(fenetre_.redemarrages, 0);
}

// The real orvel-commandes, copied where its user cannot write (as an unprivileged user when the
// tests run as root): it leaves the update to the system and opens the release page.
TEST(MiseAJour, UnExecutableNonModifiableOuvreLaPageDesVersions) {
  DossierTemporaire d;
  const fs::path bin = d.chemin() / "bin", journal = d.chemin() / "journal";
  fs::create_directories(bin);
  fs::create_directories(journal);
  fs::copy_file(ORVEL_COMMANDES_EXE, bin / "orvel-commandes");
  // The temporary folder is traversable and the journal writable by any user, while bin is
  // read-only to all but root.
  fs::permissions(d.chemin(), fs::perms(0755));
  fs::permissions(journal, fs::perms(0777));
  fs::permissions(bin, fs::perms(0555));
  // Under root, the program runs as uid and gid 65534 with no groups, because root could still
  // write into bin.
  const std::string utilisateur = ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  // Runs from / without HOME. ORVEL_OUVREUR_JOURNAL tells the program where to record pages it
  // opens, and the here-document feeds it a single request line.
  const std::string commande = "cd / && env -u HOME ORVEL_OUVREUR_JOURNAL='" + (journal / "ouvreur.jsonl").string() +
                               "' " + utilisateur + "'" + (bin / "orvel-commandes").string() +
                               "' <<'FIN'\n{\"id\":1,\"commande\":\"installer_mise_a_jour\"}\nFIN\n";
  FILE* sortie = popen(commande.c_str(), "r");
  ASSERT_NE(sortie, nullptr);
  std::string texte;
  char ligne[4096];
  while (fgets(ligne, sizeof ligne, sortie)) texte += ligne;
  // pclose returns the shell's exit status, so zero means the program exited normally.
  EXPECT_EQ(pclose(sortie), 0);
  // The whole output must be one response object carrying the request's id and the result.
  EXPECT_EQ(json::parse(texte), json({{"id", 1}, {"resultat", {{"issue", "gestionnaire-de-paquets"}}}}));
  EXPECT_EQ(lire(journal / "ouvreur.jsonl"), (json{{"ouvrir", mise_a_jour::compilee::pageVersions}}.dump() + "\n"));
  fs::permissions(bin, fs::perms(0755));  // so that the folder can be removed
}

}  // namespace
}  // namespace orvel
