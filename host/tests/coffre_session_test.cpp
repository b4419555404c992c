/*
 * Drives the vault commands end to end through a test bench: each test calls commands by name with
 * JSON arguments, then checks the result or the rejection code. A new Banc on the same folder
 * stands for the next process, which starts locked. Most tests start from Depot, a folder holding
 * a light vault of carte sealed under motDePasse and codeSecours. Besides opening, recovery and
 * password change, the tests cover a file changed behind an open session, concurrent saves and
 * reads, and writes the file system refuses. They also cover a large file read in pieces and
 * token-chained partial changes, whose plaintext must match what a whole save writes.
 */
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>

#include <fstream>
#include <random>

#include <sodium.h>

#include "coffre/base64.hpp"
#include "coffre/carte_gardee.hpp"
#include "coffre/lecture_json.hpp"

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
// Written in its dashed display form; the tests type it several other ways and expect the same
// access.
const std::string codeSecours = "0A1B2-C3D4E-F5G6H-J7K8M";
// The map's values are strings, here holding JSON text, and they come back as the same strings.
const json carte = {{"dnmade.fiches", "[{\"id\":\"f1\"}]"}, {"orvel.identite", "{\"nom\":\"É. Martin\"}"}};

// Raw bytes of a file, used to assert that a refused operation left the file byte for byte
// unchanged.
std::string contenuDe(const fs::path& fichier) { return fichiers::lire(fichier).valeur(); }

// A folder holding a light vault of `carte`.
struct Depot {
  DossierTemporaire temporaire;
  // Declared after temporaire, so the path is built once the temporary directory exists; the
  // member order matters.
  fs::path dossier = temporaire.chemin() / "fr.orvel.app";
  fs::path fichier = dossier / "coffre.orvel";
  // The vault is written through the storage layer before any Banc looks at the folder.
  Depot() { test::deposerCoffre(dossier, test::fabriquerCoffre(motDePasse, codeSecours, carte).octets); }
};

TEST(CommandesDuCoffre, CreerPuisOuvrirAvecLeMotDePasseOuLeCodeRendu) {
  DossierTemporaire d;
  const fs::path dossier = d.chemin() / "fr.orvel.app";
  Banc banc(dossier);
  // The length check comes before any write: after the refusal, not even the folder exists.
  EXPECT_EQ(codeDe(appeler(banc, "creer_coffre", {{"motDePasse", "sept ca"}})), "mot-de-passe-trop-court");
  EXPECT_FALSE(fs::exists(dossier));

  Reponse creation = appeler(banc, "creer_coffre", {{"motDePasse", motDePasse}});
  ASSERT_EQ(creation.nature, Reponse::Nature::Resultat);
  const std::string code = creation.valeur.at("codeSecours");
  // Twenty symbols plus three dashes.
  EXPECT_EQ(code.size(), 23u);
  EXPECT_EQ(appeler(banc, "etat_coffre").valeur, "ouvert");
  EXPECT_EQ(appeler(banc, "lire_coffre").valeur, json::object());
  const std::string premier = contenuDe(dossier / "coffre.orvel");
  // A new vault carries the written derivation parameters, found as serialised text in the file.
  EXPECT_NE(premier.find("\"memoire_kio\":65536,\"iterations\":3,\"parallelisme\":1"), std::string::npos);

  // A second creation is refused, and the first file keeps its exact bytes.
  EXPECT_EQ(codeDe(appeler(banc, "creer_coffre", {{"motDePasse", "un autre mot de passe"}})), "coffre-deja-present");
  EXPECT_EQ(contenuDe(dossier / "coffre.orvel"), premier);
  EXPECT_EQ(appeler(banc, "enregistrer_coffre", {{"entrees", carte}}).nature, Reponse::Nature::Resultat);

  Banc suivant(dossier);  // the next process starts locked
  EXPECT_EQ(appeler(suivant, "etat_coffre").valeur, "verrouille");
  EXPECT_EQ(appeler(suivant, "ouvrir_coffre", {{"motDePasse", motDePasse}}).valeur, carte);
  // The returned code is typed back without dashes and in lower case; normalisation must still
  // accept it.
  std::string tape = code;
  std::erase(tape, '-');
  for (char& c : tape) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  Reponse secours = appeler(suivant, "ouvrir_coffre_par_secours", {{"codeSecours", tape}, {"nouveauMotDePasse", "nouveau mot"}});
  EXPECT_EQ(secours.valeur, carte) << codeDe(secours);
}

TEST(CommandesDuCoffre, ChangerDeMotDePassePuisRecupererParLeCode) {
  Depot d;
  Banc banc(d.dossier);
  // Before opening, every content or password command answers coffre-verrouille.
  EXPECT_EQ(codeDe(appeler(banc, "lire_coffre")), "coffre-verrouille");
  EXPECT_EQ(codeDe(appeler(banc, "enregistrer_coffre", {{"entrees", json::object()}})), "coffre-verrouille");
  EXPECT_EQ(codeDe(appeler(banc, "changer_mot_de_passe", {{"ancienMotDePasse", motDePasse}, {"nouveauMotDePasse", "nouveau mot"}})), "coffre-verrouille");
  // A too-short password at opening gives acces-refuse, not the length error that creation gives.
  EXPECT_EQ(codeDe(appeler(banc, "ouvrir_coffre", {{"motDePasse", "court"}})), "acces-refuse");
  EXPECT_EQ(appeler(banc, "ouvrir_coffre", {{"motDePasse", motDePasse}}).valeur, carte);

  const json autre = {{"b", "2"}, {"a", "1"}};
  // A whole save answers null.
  EXPECT_EQ(appeler(banc, "enregistrer_coffre", {{"entrees", autre}}).valeur, nullptr);
  Reponse relue = appeler(banc, "lire_coffre");
  EXPECT_EQ(relue.valeur.dump(), R"({"a":"1","b":"2"})");
  // A wrong password keeps the open session open.
  EXPECT_EQ(codeDe(appeler(banc, "ouvrir_coffre", {{"motDePasse", "mauvais mot de passe"}})), "acces-refuse");
  EXPECT_EQ(appeler(banc, "etat_coffre").valeur, "ouvert");

  const auto changer = [&](const std::string& ancien, const std::string& nouveau) {
    return codeDe(appeler(banc, "changer_mot_de_passe", {{"ancienMotDePasse", ancien}, {"nouveauMotDePasse", nouveau}}));
  };
  // A wrong old password is refused, then a too-short new one; the empty code means success.
  EXPECT_EQ(changer("mauvais mot de passe", "deuxième mot"), "acces-refuse");
  EXPECT_EQ(changer(motDePasse, "sept ca"), "mot-de-passe-trop-court");
  EXPECT_EQ(changer(motDePasse, "deuxième mot"), "");
  EXPECT_EQ(appeler(banc, "enregistrer_coffre", {{"entrees", autre}}).nature, Reponse::Nature::Resultat);

  // A fresh bench sees only what reached the disk.
  Banc apres(d.dossier);
  const auto ouvrir = [&](const std::string& mdp) { return appeler(apres, "ouvrir_coffre", {{"motDePasse", mdp}}); };
  // After the change, the first password no longer opens the file.
  EXPECT_EQ(codeDe(ouvrir(motDePasse)), "acces-refuse");
  EXPECT_EQ(ouvrir("deuxième mot").valeur, autre);
  // The recovery code still opens after the change; after the recovery the forgotten one does not.
  EXPECT_EQ(appeler(apres, "ouvrir_coffre_par_secours", {{"codeSecours", codeSecours}, {"nouveauMotDePasse", "troisième mot"}}).valeur, autre);
  EXPECT_EQ(codeDe(ouvrir("deuxième mot")), "acces-refuse");
  EXPECT_EQ(ouvrir("troisième mot").valeur, autre);
  // The same code opens a second time: recovery does not use it up, it only replaces the password.
  EXPECT_EQ(appeler(apres, "ouvrir_coffre_par_secours", {{"codeSecours", codeSecours}, {"nouveauMotDePasse", "quatrième mot"}}).valeur, autre);
}

// Each typed form meets a fresh locked bench. Recovery sets the password back to motDePasse, so
// every case meets the same file.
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
  // U is outside the substitutions and stays U, so the last-but-one case fails like a wrong
  // symbol; one symbol too many fails too.
  for (const auto& [tape, attendu] : cas) {
    Banc banc(d.dossier);
    Reponse r = appeler(banc, "ouvrir_coffre_par_secours", {{"codeSecours", tape}, {"nouveauMotDePasse", motDePasse}});
    EXPECT_EQ(codeDe(r), attendu) << tape;
    // An empty expected code marks a form that must open and return carte.
    if (!*attendu) {
      EXPECT_EQ(r.valeur, carte) << tape;
    }
  }
}

// A missing file is reported before the arguments are judged: a bad code with a short password
// still gives coffre-absent. With a file present, the new password's length is checked before the
// code, since both a right and a wrong code give mot-de-passe-trop-court.
TEST(CommandesDuCoffre, OrdreDesRefusDeLaRecuperation) {
  DossierTemporaire vide;
  Banc sansCoffre(vide.chemin() / "fr.orvel.app");
  EXPECT_EQ(codeDe(appeler(sansCoffre, "ouvrir_coffre_par_secours", {{"codeSecours", "x"}, {"nouveauMotDePasse", "court"}})), "coffre-absent");
  EXPECT_EQ(codeDe(appeler(sansCoffre, "ouvrir_coffre", {{"motDePasse", motDePasse}})), "coffre-absent");
  // A bench with no folder at all: creating there gives disque-inaccessible.
  Banc sansDossier(std::nullopt);
  EXPECT_EQ(codeDe(appeler(sansDossier, "creer_coffre", {{"motDePasse", motDePasse}})), "disque-inaccessible");

  Depot d;
  Banc banc(d.dossier);
  for (const char* code : {codeSecours.c_str(), "faux"})
    EXPECT_EQ(codeDe(appeler(banc, "ouvrir_coffre_par_secours", {{"codeSecours", code}, {"nouveauMotDePasse", "sept ca"}})), "mot-de-passe-trop-court");

  // A file whose version the host does not know gives version-inconnue rather than a generic
  // unreadable-file code.
  std::ofstream(d.fichier) << R"({"format":"orvel-coffre","version":2})";
  EXPECT_EQ(codeDe(appeler(banc, "ouvrir_coffre", {{"motDePasse", motDePasse}})), "version-inconnue");
}

TEST(CommandesDuCoffre, LeFichierChangeDerriereLaSession) {
  Depot d;
  Banc banc(d.dossier);
  ASSERT_EQ(appeler(banc, "ouvrir_coffre", {{"motDePasse", motDePasse}}).valeur, carte);

  // A leftover temporary file is never read, and the next write replaces it.
  std::ofstream(d.dossier / "coffre.orvel.provisoire") << "reste d'une écriture interrompue";
  // The open session reads coffre.orvel only, never the leftover file.
  EXPECT_EQ(appeler(banc, "lire_coffre").valeur, carte);
  EXPECT_EQ(appeler(banc, "enregistrer_coffre", {{"entrees", carte}}).nature, Reponse::Nature::Resultat);
  EXPECT_FALSE(fs::exists(d.dossier / "coffre.orvel.provisoire"));

  // Another vault put in its place does not authenticate under the session's key.
  test::deposerCoffre(d.dossier, test::fabriquerCoffre(motDePasse, codeSecours, carte).octets);
  // The session keeps the key it opened with, and the new file's content is sealed under another
  // key, so the read fails as fichier-illisible.
  EXPECT_EQ(codeDe(appeler(banc, "lire_coffre")), "fichier-illisible");

  // Deleting the file does not lock the session: reads give coffre-absent, and the next save
  // writes a new file under the session's key that reads back.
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
  // Each map carries its number and a payload of its own length (1000 + 97n bytes, from 1000 to
  // 4783), so a read mixing two saves would match no carteNumero.
  const auto carteNumero = [](int n) { return json{{"n", std::to_string(n)}, {"charge", std::string(1000 + 97 * n, 'x')}}; };
  std::vector<json> ecrites;
  std::mutex verrou;
  std::vector<Reponse> reponses;
  {
    // Four workers. The block closes so the executor is gone before the results are checked.
    Executeur executeur(banc.ctx, 4);
    for (int n = 0; n < 40; ++n) {
      // The callback runs on worker threads, so pushes into reponses go through the mutex.
      auto rappel = [&](Reponse r) {
        std::lock_guard l(verrou);
        reponses.push_back(test::lue(std::move(r)));
      };
      executeur.soumettre("enregistrer_coffre", {{"entrees", carteNumero(n)}}, std::nullopt, rappel);
      executeur.soumettre("lire_coffre", json::object(), std::nullopt, rappel);
    }
    executeur.attendreFin();
  }
  // Forty saves and forty reads, each answered once.
  ASSERT_EQ(reponses.size(), 80u);
  for (const Reponse& r : reponses) {
    ASSERT_EQ(r.nature, Reponse::Nature::Resultat) << r.valeur;
    // Saves answer null, so objects are reads: either the original carte, read before any save, or
    // one whole carteNumero.
    if (r.valeur.is_object() && r.valeur != carte) {
      EXPECT_EQ(r.valeur, carteNumero(std::stoi(r.valeur.at("n").get<std::string>())));
    }
  }
  const json finale = appeler(banc, "lire_coffre").valeur;
  // Whichever save ran last, the final content must be one whole numbered map.
  EXPECT_EQ(finale, carteNumero(std::stoi(finale.at("n").get<std::string>())));
}

// Writes that the file system refuses: a full disk, or a file-size limit where no disk can be mounted.
class DisqueQuiRefuse {
 public:
  enum class Moyen { DisquePlein, TailleLimitee };
  // DisquePlein mounts a 256 KiB tmpfs over the folder, which needs the right to mount; actif_
  // records whether it worked. TailleLimitee keeps the current RLIMIT_FSIZE and ignores SIGXFSZ,
  // so a write past the limit fails with an error instead of the signal ending the process.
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
    // 200 KiB: room for the light vault already written, not for the 300 KiB map the tests then
    // save. Only the soft limit changes.
    limite.rlim_cur = 200 * 1024;
    setrlimit(RLIMIT_FSIZE, &limite);
  }
  ~DisqueQuiRefuse() {
    if (moyen_ == Moyen::DisquePlein) {
      // MNT_DETACH unmounts lazily, even if something still holds the mount open.
      if (actif_) ::umount2(dossier_.c_str(), MNT_DETACH);
    } else {
      // Restores both the limit and the previous handler, so later tests write without a cap.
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
    // The limit is set only now, after the vault was written and opened under normal conditions.
    disque.limiter();

    // 300 KiB exceeds both the 256 KiB tmpfs and the 200 KiB file-size limit.
    const json grosse = {{"dnmade.fiches", std::string(300 * 1024, 'z')}};
    EXPECT_EQ(codeDe(appeler(banc, "enregistrer_coffre", {{"entrees", grosse}})), "disque-inaccessible");
    // The failed save leaves the previous file intact, and the session stays open with its map.
    EXPECT_EQ(contenuDe(dossier / "coffre.orvel"), avant);
    EXPECT_EQ(appeler(banc, "etat_coffre").valeur, "ouvert");
    EXPECT_EQ(appeler(banc, "lire_coffre").valeur, carte);
    // A small save then succeeds on the same file system.
    EXPECT_EQ(appeler(banc, "enregistrer_coffre", {{"entrees", carte}}).nature, Reponse::Nature::Resultat);
  }
}


// The map's text as the file holds it, decrypted without reading it as JSON.
std::string clairDuFichier(const fs::path& fichier, const coffre::CleSecrete& cle) {
  // Decrypts the content with the key fabriquerCoffre returned and the content label as associated
  // data, without going through the host's JSON reading.
  auto f = coffre::format::lireFichier(contenuDe(fichier));
  EXPECT_TRUE(f);
  const auto nonce = coffre::base64::decoder(f.valeur().contenu.nonce).value();
  const auto scelle = coffre::base64::decoder(f.valeur().contenu.donnees).value();
  // The plaintext is the sealed bytes minus the 16-byte authentication tag.
  std::string clair(scelle.size() - crypto_aead_xchacha20poly1305_ietf_ABYTES, '\0');
  const std::string_view ad = coffre::etiquettes::contenu;
  EXPECT_EQ(crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(clair.data()), nullptr, nullptr,
                                                       scelle.data(), scelle.size(),
                                                       reinterpret_cast<const unsigned char*>(ad.data()), ad.size(),
                                                       nonce.data(), cle.data()),
            0);
  return clair;
}

// UTF-8 to the page's UTF-16 units and back, for offsets counted as the page counts them.
std::u16string versUtf16(std::string_view s) {
  std::u16string r;
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // Sequence length from the lead byte, with no validation; the tests pass it only well-formed
    // UTF-8.
    const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    // 0x7F >> n keeps the lead byte's payload bits: 0x1F for n = 2, 0x0F for n = 3, 0x07 for n =
    // 4.
    char32_t v = n == 1 ? c : c & (0x7F >> n);
    for (int k = 1; k < n; ++k) v = (v << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    // Above the first plane the value splits into a pair: U+1F600 less 0x10000 is 0xF600, giving
    // 0xD83D then 0xDE00.
    if (v >= 0x10000) {
      r.push_back(static_cast<char16_t>(0xD800 + ((v - 0x10000) >> 10)));
      r.push_back(static_cast<char16_t>(0xDC00 + ((v - 0x10000) & 0x3FF)));
    } else r.push_back(static_cast<char16_t>(v));
    i += n;
  }
  return r;
}
std::string versUtf8(std::u16string_view s) {
  std::string r;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t v = s[i];
    // A high surrogate takes the next unit as its low half to rebuild the scalar value.
    if (v >= 0xD800 && v <= 0xDBFF) v = 0x10000 + ((v - 0xD800) << 10) + (s[++i] - 0xDC00);
    if (v < 0x80) r.push_back(static_cast<char>(v));
    else if (v < 0x800) r += {static_cast<char>(0xC0 | (v >> 6)), static_cast<char>(0x80 | (v & 0x3F))};
    else if (v < 0x10000)
      r += {static_cast<char>(0xE0 | (v >> 12)), static_cast<char>(0x80 | ((v >> 6) & 0x3F)), static_cast<char>(0x80 | (v & 0x3F))};
    else
      r += {static_cast<char>(0xF0 | (v >> 18)), static_cast<char>(0x80 | ((v >> 12) & 0x3F)),
            static_cast<char>(0x80 | ((v >> 6) & 0x3F)), static_cast<char>(0x80 | (v & 0x3F))};
  }
  return r;
}

// Empty when the answer carries no token, as for reads or saves made without asking for one.
std::string jetonDe(const Reponse& r) {
  EXPECT_EQ(r.nature, Reponse::Nature::Resultat) << codeDe(r) << r.refus;
  return r.valeur.is_object() && r.valeur.contains("jeton") ? r.valeur.at("jeton").get<std::string>() : std::string();
}

// Arguments of modifier_coffre: the token of the acknowledged base, keys replaced whole, keys
// removed, and splices into values.
json modification(const std::string& base, json remplacees = json::object(), json retirees = json::array(),
                  json epissures = json::array()) {
  return {{"base", base}, {"remplacees", remplacees}, {"retirees", retirees}, {"epissures", epissures}};
}

// Replaces longueur UTF-16 units from debut in the value of cle with texte.
json epissure(std::string cle, std::size_t debut, std::size_t longueur, std::string texte) {
  return {{"cle", cle}, {"debut", debut}, {"longueur", longueur}, {"texte", texte}};
}

// Text mixing what the canonical form escapes, multi-byte characters and pairs.
std::string texteVarie(std::mt19937& hasard, std::size_t morceaux) {
  // Quote, backslash, newline and a control byte are escaped by the canonical form. The multi-byte
  // pieces include a two-byte letter, a three-byte sequence and a four-byte sequence, which is a
  // surrogate pair in UTF-16.
  static const std::vector<std::string> pieces = {"a", "Évaluation ", "\"", "\\", "\n", std::string(1, '\x01'),
                                                  "\xf0\x9f\x98\x80", "\xe2\x82\xac", "{\"id\":\"f1\"},"};
  std::string t;
  for (std::size_t i = 0; i < morceaux; ++i) t += pieces[hasard() % pieces.size()];
  return t;
}

// A vault of a few megabytes, read while its end is still coming: its map exactly, and every
// change of its content answered as the whole file read at once answers it.
TEST(CommandesDuCoffre, UnGrosCoffreLuEnMorceaux) {
  Depot d;
  Banc banc(d.dossier);
  ASSERT_EQ(appeler(banc, "ouvrir_coffre", {{"motDePasse", motDePasse}}).valeur, carte);
  std::mt19937 hasard(7);
  // 400000 pieces make a map of a few megabytes, so the file is read in several pieces.
  const json grosse = {{"dnmade.fiches", texteVarie(hasard, 400000)}, {"orvel.identite", "{}"}};
  ASSERT_EQ(appeler(banc, "enregistrer_coffre", {{"entrees", grosse}}).nature, Reponse::Nature::Resultat);
  EXPECT_EQ(appeler(banc, "lire_coffre").valeur, grosse);
  // With a token requested, the map comes back under entrees.
  const Reponse avecJeton = appeler(banc, "lire_coffre", {{"jeton", true}});
  EXPECT_EQ(avecJeton.valeur.at("entrees"), grosse);

  const std::string sain = contenuDe(d.fichier);
  // 11 is the length of "donnees":", so base64 is where the content's Base64 starts; milieu lies
  // halfway to the file's end.
  const std::size_t base64 = sain.find("\"donnees\":\"") + 11, milieu = (base64 + sain.size()) / 2;
  ASSERT_GT(sain.size() - base64, 2u * 1024 * 1024);
  std::string echappe = sain;  // a "/" spelt "\/" far in: the same Base64 once read as JSON
  echappe.insert(echappe.find('/', milieu), 1, '\\');
  std::string autreLettre = sain;
  // Swaps one letter for another of the alphabet: the text still decodes, but authentication must
  // fail.
  autreLettre[milieu] = autreLettre[milieu] == 'A' ? 'B' : 'A';
  std::string horsAlphabet = sain;
  // A character outside the Base64 alphabet.
  horsAlphabet[milieu] = '*';
  std::string coupe = sain;
  // Four characters taken out just before the file's last three.
  coupe.erase(sain.size() - 7, 4);
  // Four extra characters at the start shift every byte after them.
  const std::string dejaPerime = sain.substr(0, base64) + "AAAA" + sain.substr(base64);
  const struct {
    const char* nom;
    std::string octets;
    const char* code;
  } cas[] = {{"échappement", echappe, ""},
             {"une lettre changée", autreLettre, "fichier-illisible"},
             {"un caractère hors de l'alphabet", horsAlphabet, "fichier-illisible"},
             {"le dernier groupe retiré", coupe, "fichier-illisible"},
             {"un groupe ajouté au début", dejaPerime, "fichier-illisible"},
             {"vide", "", "fichier-illisible"}};
  for (const auto& c : cas) {
    // Each case replaces the file under the still-open session.
    test::deposerCoffre(d.dossier, c.octets);
    const Reponse lu = appeler(banc, "lire_coffre");
    if (*c.code) EXPECT_EQ(codeDe(lu), c.code) << c.nom;
    else EXPECT_EQ(lu.valeur, grosse) << c.nom;
  }
  test::deposerCoffre(d.dossier, sain);
  EXPECT_EQ(appeler(banc, "lire_coffre").valeur, grosse);
}

// After every partial change, the decrypted plaintext must equal serialiserEntrees of the expected
// map, and the file's header must be unchanged.
TEST(CommandesDuCoffre, UneModificationEcritLaCarteEntiereCommeUnEnregistrementEntier) {
  Depot depot;
  // The test makes its own vault so it holds the content key that clairDuFichier needs.
  const auto fabrique = test::fabriquerCoffre(motDePasse, codeSecours, carte);
  test::deposerCoffre(depot.dossier, fabrique.octets);
  Banc banc(depot.dossier);
  const Reponse ouvert = appeler(banc, "ouvrir_coffre", {{"motDePasse", motDePasse}, {"jeton", true}});
  EXPECT_EQ(ouvert.valeur.at("entrees"), carte);
  std::string jeton = jetonDe(ouvert);
  ASSERT_FALSE(jeton.empty());
  // Kept so each later file can be checked for an unchanged derivation and unchanged sealed keys.
  const auto enTete = coffre::format::lireFichier(contenuDe(depot.fichier)).valeur();

  std::mt19937 hasard(12);
  json attendue = carte;
  attendue["dnmade.fiches"] = texteVarie(hasard, 3000);
  attendue["dnmade.journal"] = "j";
  jeton = jetonDe(appeler(banc, "modifier_coffre",
                          modification(jeton, {{"dnmade.fiches", attendue["dnmade.fiches"]}, {"dnmade.journal", "j"}})));
  for (int essai = 0; essai < 60; ++essai) {
    std::u16string fiches = versUtf16(attendue["dnmade.fiches"].get<std::string>());
    // debut ranges over 0..size and longueur over 0..min(39, size − debut), so a splice never runs
    // past the value.
    std::size_t debut = hasard() % (fiches.size() + 1);
    std::size_t longueur = hasard() % std::min<std::size_t>(40, fiches.size() - debut + 1);
    // Never between the halves of a pair: the page cuts at characters.
    const auto bas = [&](std::size_t i) { return i < fiches.size() && fiches[i] >= 0xDC00 && fiches[i] <= 0xDFFF; };
    // If debut falls on a low surrogate, moving it back one unit starts the splice at the pair.
    if (bas(debut)) --debut;
    // If the end falls on a low surrogate, one more unit ends it after the pair.
    if (bas(debut + longueur)) ++longueur;
    // From zero to three pieces, so some splices only delete.
    const std::string milieu = texteVarie(hasard, hasard() % 4);
    fiches.replace(debut, longueur, versUtf16(milieu));
    attendue["dnmade.fiches"] = versUtf8(fiches);
    json remplacees = json::object(), retirees = json::array();
    // Every third trial adds a key, and the next trial removes it if it is present.
    if (essai % 3 == 0) remplacees["cle" + std::to_string(essai)] = texteVarie(hasard, 3);
    if (essai % 3 == 1 && attendue.contains("cle" + std::to_string(essai - 1))) retirees.push_back("cle" + std::to_string(essai - 1));
    for (const auto& [k, v] : remplacees.items()) attendue[k] = v;
    for (const auto& k : retirees) attendue.erase(k.get<std::string>());
    const Reponse r = appeler(banc, "modifier_coffre",
                              modification(jeton, remplacees, retirees, json::array({epissure("dnmade.fiches", debut, longueur, milieu)})));
    const std::string suivant = jetonDe(r);
    ASSERT_FALSE(suivant.empty()) << essai;
    // Every accepted change gives a token different from its base.
    EXPECT_NE(suivant, jeton);
    jeton = suivant;
    // The plain map is byte for byte what a whole save of the same map writes; only the nonce differs.
    const auto complet = coffre::format::serialiserEntrees(attendue).valeur();
    ASSERT_EQ(clairDuFichier(depot.fichier, fabrique.cle), std::string_view(complet)) << essai;
    const auto f = coffre::format::lireFichier(contenuDe(depot.fichier)).valeur();
    // Partial changes rewrite only the content: derivation parameters and both sealed keys stay as
    // first read.
    EXPECT_TRUE(f.derivation == enTete.derivation && f.motDePasse == enTete.motDePasse && f.secours == enTete.secours);
  }
  EXPECT_EQ(appeler(banc, "lire_coffre").valeur, attendue);

  // A whole save gives the token of its map, and the changes go on from it.
  jeton = jetonDe(appeler(banc, "enregistrer_coffre", {{"entrees", carte}, {"jeton", true}}));
  ASSERT_EQ(jetonDe(appeler(banc, "modifier_coffre", modification(jeton, {{"n", "1"}}))).empty(), false);
  json avecN = carte;
  avecN["n"] = "1";
  EXPECT_EQ(appeler(banc, "lire_coffre").valeur, avecN);
}

// The splice's offsets are found eight bytes at a time where the content allows: every start and
// length gives the byte a character-by-character walk gives, across escapes, pairs and runs of
// reverse solidi that straddle the words.
TEST(CommandesDuCoffre, LesUnitesDUneEpissureCommeCaractereParCaractere) {
  std::mt19937 hasard(3);
  const std::string texte = texteVarie(hasard, 500) + std::string(30, 'a') + "\\\\\\\"" + texteVarie(hasard, 20);
  std::string litteral;
  // ecrireTexte writes the value as a quoted JSON literal; the quotes are then stripped to leave
  // the escaped body.
  coffre::lecture_json::ecrireTexte(litteral, texte);
  const std::string_view contenu = std::string_view(litteral).substr(1, litteral.size() - 2);
  // The byte where each unit starts; none between the halves of a pair.
  std::vector<std::optional<std::size_t>> octet;
  for (std::size_t p = 0; p < contenu.size();) {
    octet.emplace_back(p);
    const auto c = static_cast<unsigned char>(contenu[p]);
    if (c == '\\') p += contenu[p + 1] == 'u' ? 6 : 2;
    else p += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    // A four-byte character is two UTF-16 units; the second has no byte of its own, so nullopt
    // marks it.
    if (c >= 0xF0) octet.emplace_back(std::nullopt);
  }
  // A final entry at the body's end, for lengths that reach it exactly.
  octet.emplace_back(contenu.size());
  const std::size_t unites = octet.size() - 1;
  for (std::size_t debut = 0; debut <= unites; ++debut) {
    if (!octet[debut]) continue;
    for (std::size_t longueur = 0; debut + longueur <= unites + 1; ++longueur) {
      // Past 40 units the length jumps near the end, then the next steps reach the end and go one
      // past it.
      if (longueur > 40 && debut + longueur < unites) longueur = unites - debut;  // then to the end and past it
      // A length past the end, or ending inside a pair, must give nullopt.
      const auto attendu = debut + longueur <= unites ? octet[debut + longueur] : std::nullopt;
      ASSERT_EQ(coffre::avancerUnites(contenu, *octet[debut], longueur), attendu) << debut << " + " << longueur;
    }
  }
}

TEST(CommandesDuCoffre, UneModificationRefuseeNEcritRien) {
  Depot depot;
  Banc banc(depot.dossier);
  ASSERT_EQ(appeler(banc, "ouvrir_coffre", {{"motDePasse", motDePasse}}).nature, Reponse::Nature::Resultat);
  // "ab😀c": the pair is units 2 and 3.
  const std::string ancien = jetonDe(appeler(banc, "enregistrer_coffre", {{"entrees", {{"k", "ab\xf0\x9f\x98\x80" "c"}}}, {"jeton", true}}));
  // An empty change gives the token of a base that is acknowledged but not yet altered.
  const std::string jeton = jetonDe(appeler(banc, "modifier_coffre", modification(ancien)));
  const std::string avant = contenuDe(depot.fichier);

  const struct {
    const char* cas;
    json appel;
    const char* code;  // "" for the bridge's refusal of the call's shape
  } refus[] = {
      {"un jeton périmé", modification(ancien, {{"k", "x"}}), "base-perimee"},
      {"un jeton inconnu", modification("0123", {{"k", "x"}}), "base-perimee"},
      {"un début après la valeur", modification(jeton, json::object(), json::array(), json::array({epissure("k", 6, 0, "x")})), "modification-invalide"},
      {"une fin après la valeur", modification(jeton, json::object(), json::array(), json::array({epissure("k", 4, 2, "x")})), "modification-invalide"},
      {"un début dans une paire", modification(jeton, json::object(), json::array(), json::array({epissure("k", 3, 0, "x")})), "modification-invalide"},
      {"une fin dans une paire", modification(jeton, json::object(), json::array(), json::array({epissure("k", 1, 2, "x")})), "modification-invalide"},
      {"une clé inconnue retirée", modification(jeton, json::object(), json::array({"absente"})), "modification-invalide"},
      {"une clé inconnue épissée", modification(jeton, json::object(), json::array(), json::array({epissure("absente", 0, 0, "x")})), "modification-invalide"},
      {"une clé nommée deux fois", modification(jeton, {{"k", "x"}}, json::array({"k"})), "modification-invalide"},
      {"un texte qui n'est pas de l'UTF-8", modification(jeton, {{"k", "\xc3"}}), "modification-invalide"},
      {"un début négatif", modification(jeton, json::object(), json::array(), json::array({{{"cle", "k"}, {"debut", -1}, {"longueur", 0}, {"texte", ""}}})), ""},
      {"des retraits qui ne sont pas des textes", modification(jeton, json::object(), json::array({1})), ""},
  };
  // With "ab😀c", 5 units: starting at 6 or ending at 6 is past the value, while 3 as a start and 3
  // as an end both fall inside the pair.
  for (const auto& c : refus) {
    const Reponse r = appeler(banc, "modifier_coffre", c.appel);
    if (*c.code) EXPECT_EQ(codeDe(r), c.code) << c.cas;
    else EXPECT_EQ(r.nature, Reponse::Nature::Refus) << c.cas;
    // Whatever the refusal, the file keeps its exact bytes.
    EXPECT_EQ(contenuDe(depot.fichier), avant) << c.cas;
  }
  // The base is still the one acknowledged: a splice between the pair and the end applies.
  ASSERT_FALSE(jetonDe(appeler(banc, "modifier_coffre", modification(jeton, json::object(), json::array(), json::array({epissure("k", 4, 1, "d")})))).empty());
  EXPECT_EQ(appeler(banc, "lire_coffre").valeur, json({{"k", "ab\xf0\x9f\x98\x80" "d"}}));

  // A second bench on the same folder starts locked; its change is refused before any write.
  Banc verrouille(depot.dossier);
  const std::string ecrit = contenuDe(depot.fichier);
  EXPECT_EQ(codeDe(appeler(verrouille, "modifier_coffre", modification(jeton))), "coffre-verrouille");
  EXPECT_EQ(contenuDe(depot.fichier), ecrit);
}

TEST(CommandesDuCoffre, UneModificationQueLeDisqueRefuseGardeSaBase) {
  DossierTemporaire d;
  const fs::path dossier = d.chemin() / "fr.orvel.app";
  test::deposerCoffre(dossier, test::fabriquerCoffre(motDePasse, codeSecours, carte).octets);
  Banc banc(dossier);
  const std::string jeton = jetonDe(appeler(banc, "ouvrir_coffre", {{"motDePasse", motDePasse}, {"jeton", true}}));
  const std::string avant = contenuDe(dossier / "coffre.orvel");
  {
    // The scope ends the limit before the next call, since the destructor restores it.
    DisqueQuiRefuse disque(DisqueQuiRefuse::Moyen::TailleLimitee, dossier);
    disque.limiter();
    EXPECT_EQ(codeDe(appeler(banc, "modifier_coffre", modification(jeton, {{"grosse", std::string(300 * 1024, 'z')}}))),
              "disque-inaccessible");
    EXPECT_EQ(contenuDe(dossier / "coffre.orvel"), avant);
  }
  // The refused write did not spend the base: the same token still applies the next change.
  ASSERT_FALSE(jetonDe(appeler(banc, "modifier_coffre", modification(jeton, {{"n", "1"}}))).empty());
  json attendue = carte;
  attendue["n"] = "1";
  EXPECT_EQ(appeler(banc, "lire_coffre").valeur, attendue);
}

}  // namespace
}  // namespace orvel
