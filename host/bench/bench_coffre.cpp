// Host-side cost of enregistrer_coffre and lire_coffre against the bare cost of the same bytes
// (one XChaCha20-Poly1305 pass, and writing and flushing them, or reading them), step by step;
// modifier_coffre after one teacher-sized change against the whole save;
// the same through orvel-commandes (one JSON line in, one out); and one Argon2id derivation at
// the written parameters with each implementation.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>

#include <sodium.h>

#include "coffre/argon2id.hpp"
#include "coffre/base64.hpp"
#include "coffre/fichier_scelle.hpp"
#include "coffre/lecture_json.hpp"
#include "coffre/scellement.hpp"
#include "commandes/coffre/coffre.hpp"
#include "depot/fichier_coffre.hpp"
#include "commandes/memoire.hpp"
#include "commandes/table.hpp"
#include "services/environnement.hpp"

using namespace orvel;
namespace fs = std::filesystem;
using Horodatage = std::chrono::steady_clock;

namespace {

double depuis(Horodatage::time_point debut) {
  return std::chrono::duration<double, std::milli>(Horodatage::now() - debut).count();
}

// An entry map of about `octets` bytes shaped like the assessment screens' records: the saved
// assessments as one JSON text, with students' results per line, and a few small entries.
json carteRealiste(std::size_t octets) {
  std::mt19937 hasard(42);
  std::string fiches = "[";
  for (int f = 0; fiches.size() < octets; ++f) {
    if (f) fiches += ',';
    fiches += R"({"id":"f)" + std::to_string(f) + R"(","titre":"Évaluation )" + std::to_string(f) +
              R"( — maquette","promo":"p2025","semestre":"S3","echelle":"maitrise","lignes":[)";
    for (int l = 0; l < 6; ++l)
      fiches += std::string(l ? "," : "") + R"({"cle":"one:C)" + std::to_string(l) + R"(","libelle":"Concevoir une réponse argumentée"})";
    fiches += R"(],"resultats":{)";
    for (int e = 0; e < 28; ++e) {
      fiches += std::string(e ? "," : "") + "\"e" + std::to_string(e) + "\":{";
      for (int l = 0; l < 6; ++l)
        fiches += std::string(l ? "," : "") + "\"one:C" + std::to_string(l) + "\":{\"pos\":" +
                  std::to_string(hasard() % 101) + ",\"com\":\"Bien, à approfondir\"}";
      fiches += "}";
    }
    fiches += R"(},"rendu":{"date":"2026-03-03"}})";
  }
  fiches += "]";
  return {{"dnmade.fiches", fiches},
          {"dnmade.data", R"({"moi":"t1","etab":{"nom":"Lycée"}})"},
          {"orvel.identite", R"({"id":"8c1e","nom":"Zoé Martin"})"},
          {"orvel.modifications", "{}"}};
}

// The bare cost of the same bytes: one XChaCha20-Poly1305 pass over the plain map, then writing
// and flushing as many bytes; and reading them back with one decryption pass.
struct CoutNu {
  explicit CoutNu(const fs::path& chemin, std::size_t taille)
      : chemin_(chemin), clair_(taille, 'x'), chiffre_(taille + 16) {}

  void ecrire() {
    crypto_aead_xchacha20poly1305_ietf_encrypt(chiffre_.data(), nullptr, clair_.data(), clair_.size(), nullptr, 0,
                                               nullptr, nonce_.data(), cle_.data());
    const int fd = ::open(chemin_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    for (std::size_t ecrits = 0; ecrits < chiffre_.size();)
      ecrits += static_cast<std::size_t>(::write(fd, chiffre_.data() + ecrits, chiffre_.size() - ecrits));
    ::fsync(fd);
    ::close(fd);
  }

  bool lire() {
    std::vector<unsigned char> lu(chiffre_.size());
    const int fd = ::open(chemin_.c_str(), O_RDONLY);
    for (std::size_t n = 0; n < lu.size();) n += static_cast<std::size_t>(::read(fd, lu.data() + n, lu.size() - n));
    ::close(fd);
    return crypto_aead_xchacha20poly1305_ietf_decrypt(clair_.data(), nullptr, nullptr, lu.data(), lu.size(), nullptr,
                                                      0, nonce_.data(), cle_.data()) == 0;
  }

 private:
  fs::path chemin_;
  std::vector<unsigned char> clair_, chiffre_;
  std::array<unsigned char, 32> cle_{};
  std::array<unsigned char, 24> nonce_{};
};

double mediane(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Medians of named steps over the rounds, printed on one line.
struct Etapes {
  std::vector<std::pair<const char*, std::vector<double>>> mesures;
  Horodatage::time_point debut = Horodatage::now();
  std::size_t i = 0;
  void tour() { i = 0, debut = Horodatage::now(); }
  void ajouter(const char* nom, double ms) {
    if (i == mesures.size()) mesures.push_back({nom, {}});
    mesures[i++].second.push_back(ms);
  }
  void noter(const char* nom) {
    ajouter(nom, depuis(debut));
    debut = Horodatage::now();
  }
  void afficher(const char* titre) const {
    std::printf("    %s :", titre);
    for (const auto& [nom, v] : mesures) std::printf(" %s %.1f ms ·", nom, mediane(v));
    std::printf("\b \n");
  }
};

std::string_view membre(const std::vector<std::pair<std::string, std::string_view>>& membres, std::string_view nom) {
  for (const auto& [n, v] : membres)
    if (n == nom) return v;
  return {};
}

// The save's steps, as orvel-commandes runs them from the call's text: the call read with its map
// only stepped over, then the map checked on a second thread while it is sealed and
// Base64-encoded, then the file written. With the whole call read strictly as before, for comparison.
void etapesEnregistrement(Etapes& e, const std::string& message, CoffreOuvert& coffre, const fs::path& dossier) {
  e.tour();
  std::optional<std::string_view> carte;
  const auto appel = coffre::lecture_json::analyserMembres(message, 256, "arguments", "entrees", carte).value();
  e.noter("analyse de l'appel, la carte sautée");
  (void)coffre::lecture_json::analyserMembres(message, 256, "arguments").value();
  e.noter("(analyse entière de l'appel)");
  if (!carte || membre(appel.second.value(), "entrees").data() != carte->data()) return;
  const auto construit = coffre::construireFichierSiCanonique(coffre, *carte);
  if (!construit || !*construit) return;
  e.noter("scellement + Base64 ∥ carte canonique");
  (void)depot::ecrireFichierCoffre(dossier, coffre.tamponFichier);
  e.noter("écriture+fsync");
}

// What bounds the ratios whatever the code: each piece of work the file format asks for, alone,
// on the same bytes. Its ratios to the bare cost are the format's own share.
struct Planchers {
  Planchers(const fs::path& dossier, std::size_t taille) : dossier_(dossier), clair_(taille, 'x'), scelle_(taille + 16) {}

  void tour(const std::string& texteCarte, double nuEcriture, double nuLecture) {
    auto debut = Horodatage::now();
    crypto_aead_xchacha20poly1305_ietf_encrypt(scelle_.data(), nullptr, clair_.data(), clair_.size(), nullptr, 0,
                                               nullptr, nonce_.data(), cle_.data());
    const double aead = depuis(debut);
    debut = Horodatage::now();
    const std::string texte = coffre::base64::encoder(scelle_);
    const double encodage = depuis(debut);
    debut = Horodatage::now();
    std::vector<unsigned char> decode(coffre::base64::tailleDecodeeMaximale(texte.size()));
    decode.resize(coffre::base64::decoderDans(texte, decode.data()).value_or(0));
    const double decodage = depuis(debut);
    debut = Horodatage::now();
    (void)depot::ecrireFichierCoffre(dossier_, texte);
    const double ecriture = depuis(debut);
    // The same bytes written to the page cache only: the rest of the write is the flush.
    debut = Horodatage::now();
    {
      const int fd = ::open((dossier_ / "sans-fsync").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      for (std::size_t n = 0; fd >= 0 && n < texte.size();) {
        const ssize_t k = ::write(fd, texte.data() + n, texte.size() - n);
        if (k <= 0) break;
        n += static_cast<std::size_t>(k);
      }
      if (fd >= 0) ::close(fd);
    }
    const double sansFsync = depuis(debut);
    debut = Horodatage::now();
    const auto relu = depot::lireFichierCoffre(dossier_);
    const double lecture = depuis(debut);
    debut = Horodatage::now();
    if (!relu || crypto_aead_xchacha20poly1305_ietf_decrypt(clair_.data(), nullptr, nullptr, decode.data(),
                                                            decode.size(), nullptr, 0, nonce_.data(), cle_.data()) != 0)
      echec = true;
    const double ouverture = depuis(debut);
    debut = Horodatage::now();
    (void)coffre::lecture_json::estCarteCanonique(texteCarte);
    const double canonique = depuis(debut);
    etapes.tour();
    for (const auto& [nom, ms] : {std::pair{"AEAD", aead}, {"Base64 encodage", encodage}, {"Base64 décodage", decodage},
                                  {"écriture+fsync du Base64", ecriture}, {"lecture du Base64", lecture},
                                  {"ouverture AEAD", ouverture}, {"carte canonique", canonique},
                                  {"écriture du Base64 sans fsync", sansFsync}})
      etapes.ajouter(nom, ms);
    // The save at best: this thread seals and encodes while the other checks the map; then the write.
    deuxCoeursEcriture.push_back((std::max(aead + encodage, canonique) + ecriture) / nuEcriture);
    formatEcriture.push_back((aead + encodage + ecriture) / nuEcriture);
    formatLecture.push_back((lecture + decodage + ouverture) / nuLecture);
    avecCarteEcriture.push_back((aead + encodage + ecriture + canonique) / nuEcriture);
    avecCarteLecture.push_back((lecture + decodage + ouverture + canonique) / nuLecture);
    // The read's pipeline at best: the file read, then its two threads' shares, each alone; and
    // with the file read on the second thread too, ahead of the decoder.
    deuxCoeursLecture.push_back((lecture + std::max(decodage + ouverture, canonique)) / nuLecture);
    deuxCoeursLectureEnFlux.push_back(std::max(decodage + ouverture, lecture + canonique) / nuLecture);
  }

  void afficher() const {
    etapes.afficher("planchers, chacun seul");
    std::printf("    part du format (AEAD + Base64 + écriture du Base64, ou lecture du Base64 + Base64 + ouverture) "
                "÷ nu : écriture %.2f, lecture %.2f ; avec la vérification de la carte, un cœur : %.2f et %.2f\n",
                mediane(formatEcriture), mediane(formatLecture), mediane(avecCarteEcriture), mediane(avecCarteLecture));
    std::printf("    lecture, la vérification de la carte sur un second cœur (lecture du Base64 + la plus longue de "
                "Base64 + ouverture et de la carte canonique) ÷ nu : %.2f ; le fichier lu aussi sur le second cœur "
                "pendant le décodage (la plus longue de Base64 + ouverture et de lecture du Base64 + carte canonique) "
                "÷ nu : %.2f\n",
                mediane(deuxCoeursLecture), mediane(deuxCoeursLectureEnFlux));
    std::printf("    écriture, la vérification de la carte sur un second cœur (la plus longue de AEAD + Base64 et de "
                "la carte canonique, puis l'écriture+fsync) ÷ nu : %.2f\n", mediane(deuxCoeursEcriture));
  }

  Etapes etapes;
  bool echec = false;
  std::vector<double> formatEcriture, formatLecture, avecCarteEcriture, avecCarteLecture, deuxCoeursLecture,
      deuxCoeursEcriture, deuxCoeursLectureEnFlux;

 private:
  fs::path dossier_;
  std::vector<unsigned char> clair_, scelle_;
  std::array<unsigned char, 32> cle_{};
  std::array<unsigned char, 24> nonce_{};
};

// The same from the map as a tree, as a caller holding no text hands it.
void etapesEnregistrementArbre(Etapes& e, const json& entrees, const CoffreOuvert& coffre, const fs::path& dossier) {
  e.tour();
  auto plain = coffre::format::serialiserEntrees(entrees, 16);
  e.noter("carte canonique");
  coffre::ContenuChiffre c{coffre::nonceAleatoire(), std::move(plain).valeur()};
  const std::size_t taille = c.donnees.size();
  c.donnees.resize(taille + 16);
  auto* octets = reinterpret_cast<unsigned char*>(c.donnees.data());
  coffre::chiffrerContenuVers(octets, std::span<const unsigned char>(octets, taille), c.nonce, coffre.cle);
  e.noter("scellement");
  const std::string fichier =
      coffre::format::ecrireFichier(coffre.derivation, coffre.motDePasse, coffre.secours, c.nonce, c.octets());
  e.noter("Base64");
  (void)depot::ecrireFichierCoffre(dossier, fichier);
  e.noter("écriture+fsync");
}

// The read's steps as lire_coffre takes them, to the answer's text as the bridge sends it (the map
// between its envelope's margins, with its token, as the page asks for it): the file's start and
// end, its header, then the rest read on this thread while the content is opened on the other.
void etapesLecture(Etapes& e, CoffreOuvert& coffre, const fs::path& dossier) {
  e.tour();
  depot::LectureEnDeuxTemps lecture;
  if (!lecture.commencer(dossier, coffre.tamponFichier, 64 * 1024, 8)) std::fprintf(stderr, "lecture refusée\n");
  e.noter("début et fin du fichier");
  auto fichier = coffre::format::lireEnteteEnPlace(coffre.tamponFichier, lecture.lus());
  e.noter("analyse de l'en-tête");
  if (!fichier) return;
  std::atomic<std::size_t> lus{lecture.lus()};
  coffre::LectureEnCours enCours{lus, static_cast<std::size_t>(fichier->donnees().data() - coffre.tamponFichier.data()),
                                 [&] { (void)lecture.finir(lus); }};
  auto texte = coffre::ouvrirContenuEnTexte(fichier->fichier.contenu.nonce, fichier->donnees(), coffre.cle, {54, 1}, enCours);
  e.noter("(reste du fichier, puis carte canonique) ∥ Base64, déchiffrement et tag");
  if (!texte) std::fprintf(stderr, "lecture refusée\n");
}

// orvel-commandes as the page's tests and scripts use it: a request line written, its answer line read.
class Commandes {
 public:
  Commandes(const char* executable, const fs::path& donnees) {
    int entree[2], sortie[2];
    if (::pipe(entree) != 0 || ::pipe(sortie) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(entree[0], 0);
      ::dup2(sortie[1], 1);
      ::close(entree[1]), ::close(sortie[0]);
      ::setenv("XDG_DATA_HOME", donnees.c_str(), 1);
      ::execl(executable, executable, nullptr);
      ::_exit(127);
    }
    ::close(entree[0]), ::close(sortie[1]);
    vers_ = entree[1], depuis_ = sortie[0];
  }
  ~Commandes() {
    if (vers_ >= 0) ::close(vers_);
    if (depuis_ >= 0) ::close(depuis_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  bool pret() const { return pid_ > 0 && vers_ >= 0; }

  // The answer line, or an empty text when the tool has gone.
  const std::string& appeler(const std::string& ligne) {
    for (std::size_t n = 0; n < ligne.size();) {
      const ssize_t k = ::write(vers_, ligne.data() + n, ligne.size() - n);
      if (k <= 0) return reponse_ = {};
      n += static_cast<std::size_t>(k);
    }
    reponse_.clear();
    // Only what each read adds is searched: a ten-megabyte answer is not scanned again per piece.
    for (std::size_t cherche = 0;;) {
      if (const auto fin = reste_.find('\n', cherche); fin != std::string::npos) {
        reponse_.assign(reste_, 0, fin);
        reste_.erase(0, fin + 1);
        return reponse_;
      }
      cherche = reste_.size();
      char tampon[1 << 16];
      const ssize_t k = ::read(depuis_, tampon, sizeof tampon);
      if (k <= 0) return reponse_ = {};
      reste_.append(tampon, static_cast<std::size_t>(k));
    }
  }

 private:
  pid_t pid_ = -1;
  int vers_ = -1, depuis_ = -1;
  std::string reste_, reponse_;
};

}  // namespace

// A whole save of the map's text against modifier_coffre after one change of a few hundred bytes
// in the middle of the assessments record (the journal replaced too), alternately: medians, ms.
std::pair<double, double> enregistrerEtModifier(Contexte& ctx, const json& entrees, int tours, int& statut,
                                                double* carteRefaite = nullptr) {
  const std::string texteCarte = entrees.dump();
  const std::string& fiches = entrees.at("dnmade.fiches").get_ref<const std::string&>();
  // The page's offsets count UTF-16 units; the record's non-ASCII characters all take one.
  std::size_t unites = 0;
  for (std::size_t i = 0; i < fiches.size() / 2; ++i) unites += (static_cast<unsigned char>(fiches[i]) & 0xC0) != 0x80;
  std::vector<double> entier, modifie, refaite;
  for (int tour = 0; tour < tours; ++tour) {
    auto debut = Horodatage::now();
    const auto enregistre = commandes::enregistrerTexteCarte(ctx, texteCarte, true);
    entier.push_back(depuis(debut));
    if (!enregistre || enregistre->nature != Reponse::Nature::Resultat) {
      statut = 1;
      break;
    }
    const json appel = {{"base", enregistre->valeur.at("jeton")},
                        {"remplacees", {{"orvel.modifications", "{\"f1\":[\"2026-03-03T10:00:00Z\",\"Zoé Martin\"]}"}}},
                        {"retirees", json::array()},
                        {"epissures", json::array({{{"cle", "dnmade.fiches"}, {"debut", unites}, {"longueur", 300},
                                                    {"texte", std::string(300, 'x')}}})}};
    // The first save of changes after a whole one finds where the entries lie in the kept map;
    // the teacher's next ones, measured here, start from there.
    auto suite = appel;
    const Reponse premiere = executer(ctx, "modifier_coffre", appel, nullptr);
    if (premiere.nature != Reponse::Nature::Resultat) {
      std::fprintf(stderr, "modifier_coffre refusé : %s\n", premiere.enveloppe().dump().c_str());
      statut = 1;
      break;
    }
    suite["base"] = premiere.valeur.at("jeton");
    debut = Horodatage::now();
    if (executer(ctx, "modifier_coffre", suite, nullptr).nature != Reponse::Nature::Resultat) statut = 1;
    modifie.push_back(depuis(debut));
    // The same change's map rebuilt alone (offsets found, spliced, copied) and not kept: the rest
    // of modifier_coffre is the seal, its Base64 and the write.
    coffre::Modification m;
    m.remplacees.emplace_back("orvel.modifications", suite["remplacees"]["orvel.modifications"].get<std::string>());
    m.epissures.push_back({"dnmade.fiches", unites, 300, std::string(300, 'x')});
    debut = Horodatage::now();
    if (!ctx.session.coffre->gardee.appliquer(m)) statut = 1;
    refaite.push_back(depuis(debut));
  }
  if (entier.empty() || modifie.empty()) return {0, 0};
  if (carteRefaite) *carteRefaite = mediane(refaite);
  return {mediane(entier), mediane(modifie)};
}

int main(int argc, char** argv) {
  garderGrandsTamponsEnTas();
  if (sodium_init() < 0) return 1;
  const fs::path dossier = fs::temp_directory_path() / ("orvel-bench-coffre-" + std::to_string(getpid()));
  fs::create_directories(dossier);

  Session session;
  DernierExport dernierExport;
  services::DialoguesAbsents dialogues;
  services::OuvreurJournal ouvreur(dossier / "ouvreur", std::nullopt);
  auto horloge = services::horlogeDepuisEnvironnement();
  FenetreAbsente fenetre;
  Contexte ctx{session, dernierExport, dialogues, ouvreur, *horloge, fenetre, dossier / "fr.orvel.app"};
  if (executer(ctx, "creer_coffre", {{"motDePasse", "mot de passe du banc"}}, nullptr).nature != Reponse::Nature::Resultat) {
    std::fprintf(stderr, "création du coffre impossible\n");
    return 1;
  }

  // The host's side alone, for the page's benchmark: "<whole save> <save of one change>" in ms.
  if (argc > 1 && std::string_view(argv[1]) == "--enregistrer-10mo") {
    int statut = 0;
    const auto [entier, modifie] = enregistrerEtModifier(ctx, carteRealiste(10 * 1000 * 1000), 7, statut);
    std::printf("%.1f %.1f\n", entier, modifie);
    fs::remove_all(dossier);
    return statut;
  }

  // The read alone, many rounds at one size, to compare two builds side by side: "--lire <Mo>".
  if (argc > 2 && std::string_view(argv[1]) == "--lire") {
    const json entrees = carteRealiste(std::stoul(argv[2]) * 1000 * 1000);
    std::size_t taille = 0;
    for (const auto& [k, v] : entrees.items()) taille += k.size() + v.get_ref<const std::string&>().size();
    int statut = commandes::enregistrerTexteCarte(ctx, entrees.dump()) ? 0 : 1;
    CoutNu nu(dossier / "nu", taille);
    nu.ecrire();
    std::vector<double> lire, nuLecture, ratio;
    for (int tour = 0; tour < 41; ++tour) {
      auto debut = Horodatage::now();
      if (executer(ctx, "lire_coffre", {{"jeton", true}}, nullptr).nature != Reponse::Nature::Resultat) statut = 1;
      lire.push_back(depuis(debut));
      debut = Horodatage::now();
      if (!nu.lire()) statut = 1;
      nuLecture.push_back(depuis(debut));
      ratio.push_back(lire.back() / nuLecture.back());
    }
    std::printf("lire %.1f ms, nu %.1f ms, ratio %.2f\n", mediane(lire), mediane(nuLecture), mediane(ratio));
    fs::remove_all(dossier);
    return statut;
  }

  std::printf("%-8s %12s %12s %12s %12s %8s %8s %8s\n", "carte", "enregistrer", "nu (écr.)", "lire", "nu (lect.)",
              "ratio é.", "ratio l.", "é. arbre");
  int statut = 0;
  for (const std::size_t mo : {1, 10, 50}) {
    const json arguments = {{"entrees", carteRealiste(mo * 1000 * 1000)}};
    std::size_t taille = 0;
    for (const auto& [k, v] : arguments["entrees"].items()) taille += k.size() + v.get_ref<const std::string&>().size();
    // Each round measures the command and the bare cost back to back, so that a busy machine
    // weighs on both alike; the medians over the rounds are printed.
    CoutNu nu(dossier / "nu", taille);
    Planchers planchers(dossier / "plancher", taille);
    // The call as the page writes it, its map canonical; saved from that text, as the host
    // receives it, and from a tree for comparison.
    const std::string message = json{{"nom", "enregistrer_coffre"}, {"arguments", arguments}}.dump();
    const std::string texteCarte = arguments["entrees"].dump();
    std::vector<double> enregistrer, nuEcriture, lire, nuLecture, ratioE, ratioL, ratioArbre;
    Etapes etapesE, etapesArbre, etapesL;
    for (int tour = 0; tour < (mo >= 50 ? 3 : 7); ++tour) {
      auto debut = Horodatage::now();
      const auto enregistre = commandes::enregistrerTexteCarte(ctx, texteCarte);
      if (!enregistre || enregistre->nature != Reponse::Nature::Resultat) statut = 1;
      enregistrer.push_back(depuis(debut));
      debut = Horodatage::now();
      nu.ecrire();
      nuEcriture.push_back(depuis(debut));
      debut = Horodatage::now();
      if (executer(ctx, "enregistrer_coffre", arguments, nullptr).nature != Reponse::Nature::Resultat) statut = 1;
      ratioArbre.push_back(depuis(debut) / nuEcriture.back());
      debut = Horodatage::now();
      const Reponse lu = executer(ctx, "lire_coffre", {{"jeton", true}}, nullptr);
      lire.push_back(depuis(debut));
      // The page's answer: {"jeton":"<32>","entrees":<map>}.
      if (lu.nature != Reponse::Nature::Resultat || !lu.resultatEnTexte ||
          lu.resultatEnTexte->size() != texteCarte.size() + 55 || !lu.resultatEnTexte->ends_with(texteCarte + "}"))
        statut = 1;
      debut = Horodatage::now();
      if (!nu.lire()) statut = 1;
      nuLecture.push_back(depuis(debut));
      ratioE.push_back(enregistrer.back() / nuEcriture.back());
      ratioL.push_back(lire.back() / nuLecture.back());
      etapesEnregistrement(etapesE, message, *session.coffre, ctx.dossierCoffre.value());
      etapesEnregistrementArbre(etapesArbre, arguments["entrees"], *session.coffre, ctx.dossierCoffre.value());
      etapesLecture(etapesL, *session.coffre, ctx.dossierCoffre.value());
      planchers.tour(texteCarte, nuEcriture.back(), nuLecture.back());
    }
    std::printf("%5zu Mo %9.1f ms %9.1f ms %9.1f ms %9.1f ms %8.2f %8.2f %8.2f\n", mo, mediane(enregistrer),
                mediane(nuEcriture), mediane(lire), mediane(nuLecture), mediane(ratioE), mediane(ratioL),
                mediane(ratioArbre));
    etapesE.afficher("enregistrer");
    etapesArbre.afficher("enregistrer (arbre)");
    etapesL.afficher("lire");
    planchers.afficher();
    if (planchers.echec) statut = 1;
    double refaite = 0;
    const auto [entier, modifie] = enregistrerEtModifier(ctx, arguments["entrees"], mo >= 50 ? 3 : 7, statut, &refaite);
    std::printf("    modifier_coffre, une modification de 300 octets au milieu des évaluations : %.1f ms ÷ "
                "enregistrer la carte entière %.1f ms = %.2f ; dont la carte refaite %.1f ms, le reste scellement + "
                "Base64 et écriture+fsync, sans vérifier la carte\n",
                modifie, entier, entier > 0 ? modifie / entier : 0, refaite);
  }

  // The 10 MB map through orvel-commandes, built next to this benchmark.
  const fs::path outil = fs::path(argv[0]).parent_path().parent_path() / "orvel-commandes";
  if (fs::exists(outil)) {
    Commandes commandes(outil.c_str(), dossier / "commandes");
    const std::string creation =
        commandes.pret() ? commandes.appeler(R"({"id":0,"commande":"creer_coffre","arguments":{"motDePasse":"mot de passe du banc"}})" "\n")
                         : std::string();
    if (creation.find("\"resultat\"") == std::string::npos) {
      std::fprintf(stderr, "orvel-commandes : création du coffre impossible\n");
      statut = 1;
    } else {
      const json arguments = {{"entrees", carteRealiste(10 * 1000 * 1000)}};
      std::size_t taille = 0;
      for (const auto& [k, v] : arguments["entrees"].items()) taille += k.size() + v.get_ref<const std::string&>().size();
      CoutNu nu(dossier / "nu", taille);
      const std::string ligneE = json{{"id", 1}, {"commande", "enregistrer_coffre"}, {"arguments", arguments}}.dump() + "\n";
      const std::string ligneL = R"({"id":2,"commande":"lire_coffre","arguments":{"jeton":true}})" "\n";
      std::vector<double> ratioE, ratioL, msE, msL;
      for (int tour = 0; tour < 5; ++tour) {
        auto debut = Horodatage::now();
        if (commandes.appeler(ligneE).find("\"resultat\"") == std::string::npos) statut = 1;
        msE.push_back(depuis(debut));
        debut = Horodatage::now();
        nu.ecrire();
        ratioE.push_back(msE.back() / depuis(debut));
        debut = Horodatage::now();
        if (commandes.appeler(ligneL).find("\"resultat\"") == std::string::npos) statut = 1;
        msL.push_back(depuis(debut));
        debut = Horodatage::now();
        nu.ecrire();
        ratioL.push_back(msL.back() / depuis(debut));
      }
      // The floor the line protocol sets: as many bytes in, through the tool's reading of a line
      // and of the call, for a command with nothing to do.
      const std::string ligneVide = json{{"id", 3}, {"commande", "etat_coffre"},
                                         {"arguments", {{"x", std::string(ligneE.size(), 'x')}}}}.dump() + "\n";
      std::vector<double> msLigne;
      for (int tour = 0; tour < 5; ++tour) {
        const auto debut = Horodatage::now();
        if (commandes.appeler(ligneVide).find("\"resultat\"") == std::string::npos) statut = 1;
        msLigne.push_back(depuis(debut));
      }
      std::printf("orvel-commandes, carte de 10 Mo : enregistrer %.1f ms (ratio %.2f), lire %.1f ms (ratio %.2f) "
                  "÷ scellement + écriture + fsync nus ; plancher : une ligne d'autant d'octets sans travail %.1f ms\n",
                  mediane(msE), mediane(ratioE), mediane(msL), mediane(ratioL), mediane(msLigne));
    }
  }

  std::array<unsigned char, 16> sel{};
  randombytes_buf(sel.data(), sel.size());
  const std::string secret = "mot de passe du banc";
  for (auto [nom, implementation] : {std::pair{"libsodium", coffre::argon2id::Implementation::Sodium},
                                     std::pair{"libargon2", coffre::argon2id::Implementation::Reference}}) {
    const auto debut = Horodatage::now();
    auto cle = coffre::argon2id::deriver(coffre::octetsDe(secret), sel, coffre::parametresEcrits, implementation);
    std::printf("Argon2id 64 Mio, 3 passes, 1 voie (%s) : %.0f ms\n", nom, depuis(debut));
    if (!cle) statut = 1;
  }
  fs::remove_all(dossier);
  return statut;
}
