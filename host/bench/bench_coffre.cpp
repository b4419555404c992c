// Host-side cost of enregistrer_coffre and lire_coffre against the bare cost of the same bytes
// (one XChaCha20-Poly1305 pass, and writing and flushing them, or reading them), and one Argon2id
// derivation at the written parameters with each implementation.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>

#include <sodium.h>

#include "coffre/argon2id.hpp"
#include "coffre/scellement.hpp"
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

}  // namespace

int main() {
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

  std::printf("%-8s %12s %12s %12s %12s %8s %8s\n", "carte", "enregistrer", "nu (écr.)", "lire", "nu (lect.)",
              "ratio é.", "ratio l.");
  int statut = 0;
  for (const std::size_t mo : {1, 10, 50}) {
    const json arguments = {{"entrees", carteRealiste(mo * 1000 * 1000)}};
    std::size_t taille = 0;
    for (const auto& [k, v] : arguments["entrees"].items()) taille += k.size() + v.get_ref<const std::string&>().size();
    // Each round measures the command and the bare cost back to back, so that a busy machine
    // weighs on both alike; the medians over the rounds are printed.
    CoutNu nu(dossier / "nu", taille);
    std::vector<double> enregistrer, nuEcriture, lire, nuLecture, ratioE, ratioL;
    for (int tour = 0; tour < (mo >= 50 ? 3 : 7); ++tour) {
      auto debut = Horodatage::now();
      if (executer(ctx, "enregistrer_coffre", arguments, nullptr).nature != Reponse::Nature::Resultat) statut = 1;
      enregistrer.push_back(depuis(debut));
      debut = Horodatage::now();
      nu.ecrire();
      nuEcriture.push_back(depuis(debut));
      debut = Horodatage::now();
      if (executer(ctx, "lire_coffre", nullptr, nullptr).nature != Reponse::Nature::Resultat) statut = 1;
      lire.push_back(depuis(debut));
      debut = Horodatage::now();
      if (!nu.lire()) statut = 1;
      nuLecture.push_back(depuis(debut));
      ratioE.push_back(enregistrer.back() / nuEcriture.back());
      ratioL.push_back(lire.back() / nuLecture.back());
    }
    std::printf("%5zu Mo %9.1f ms %9.1f ms %9.1f ms %9.1f ms %8.2f %8.2f\n", mo, mediane(enregistrer),
                mediane(nuEcriture), mediane(lire), mediane(nuLecture), mediane(ratioE), mediane(ratioL));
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
