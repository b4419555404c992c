// Cost of the files outside the vault against the bare cost of the same bytes: reading and
// checking a 200 MiB transfer file (bounded read, UTF-8, format) against one plain read, and the
// daily backup of an opening (copy, flush, rename, retention over ten copies) against one plain
// write and flush of the vault's bytes.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "coffre/format.hpp"
#include "base/fichiers.hpp"
#include "depot/sauvegardes.hpp"
#include "depot/transfert.hpp"

using namespace orvel;
namespace fs = std::filesystem;
using Horodatage = std::chrono::steady_clock;

namespace {

template <class F>
double mediane(int fois, F&& f) {
  std::vector<double> mesures;
  for (int i = 0; i < fois; ++i) {
    const auto debut = Horodatage::now();
    f(i);
    mesures.push_back(std::chrono::duration<double, std::milli>(Horodatage::now() - debut).count());
  }
  std::sort(mesures.begin(), mesures.end());
  return mesures[mesures.size() / 2];
}

void ecrire(const fs::path& chemin, const std::string& octets) {
  const int fd = ::open(chemin.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  for (std::size_t fait = 0; fait < octets.size();) fait += ::write(fd, octets.data() + fait, octets.size() - fait);
  ::fsync(fd);
  ::close(fd);
}

// Into fresh memory, as any reader of a file that size must.
std::size_t lireNu(const fs::path& chemin, std::size_t taille) {
  std::vector<char> tampon(taille);
  const int fd = ::open(chemin.c_str(), O_RDONLY);
  std::size_t total = 0;
  for (ssize_t n; (n = ::read(fd, tampon.data() + total, tampon.size() - total)) > 0;) total += n;
  ::close(fd);
  return total;
}

}  // namespace

int main() {
  const fs::path dossier = fs::temp_directory_path() / ("orvel-bench-fichiers-" + std::to_string(::getpid()));
  fs::create_directories(dossier);

  // A transfer file at the limit: a vault-format text padded with spaces, which JSON allows.
  {
    const fs::path fichier = dossier / "transfert.orvel";
    std::string octets = R"({"format":"orvel-coffre","version":1})";
    octets.resize(depot::tailleMaximaleTransfertOctets, ' ');
    ecrire(fichier, octets);
    const double nu = mediane(5, [&](int) { lireNu(fichier, depot::tailleMaximaleTransfertOctets + 1); });
    const double verifie = mediane(5, [&](int) {
      auto lu = fichiers::lireTexte(fichier, depot::tailleMaximaleTransfertOctets);
      if (lu) (void)coffre::format::lireFichier(lu.valeur());
    });
    std::printf("transfert 200 Mio : lecture nue %.0f ms, lecture bornée + UTF-8 + format %.0f ms (x%.2f)\n", nu,
                verifie, verifie / nu);
  }

  // A 20 MiB vault opened on successive days with ten copies already kept.
  {
    const fs::path coffre = dossier / "coffre";
    fs::create_directories(coffre);
    const std::string octets(20 * 1024 * 1024, 'c');
    ecrire(coffre / "coffre.orvel", octets);
    auto jour = std::chrono::sys_days{std::chrono::year{2026} / 1 / 1};
    for (int i = 0; i < 10; ++i) (void)depot::faireSauvegardeQuotidienne(coffre, jour++);
    const double nu = mediane(9, [&](int i) { ecrire(dossier / ("copie-" + std::to_string(i)), octets); });
    const double sauvegarde = mediane(9, [&](int) {
      if (!depot::faireSauvegardeQuotidienne(coffre, jour++)) std::puts("échec de la sauvegarde");
    });
    std::printf("sauvegarde quotidienne 20 Mio : écriture nue %.1f ms, copie + retention %.1f ms (x%.2f)\n", nu,
                sauvegarde, sauvegarde / nu);
  }
  fs::remove_all(dossier);
  return 0;
}
