#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "coffre_outils.hpp"

namespace orvel {
namespace {

namespace fs = std::filesystem;

// A page of its own, outside the heap, so that the scan can leave it out: the texts searched for
// are written there byte by byte and nowhere else by the test.
struct PageAPart {
  static constexpr std::size_t taille = 1 << 20;
  char* octets = static_cast<char*>(mmap(nullptr, taille, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ~PageAPart() { munmap(octets, taille); }
  bool contient(std::uintptr_t adresse) const {
    return adresse >= reinterpret_cast<std::uintptr_t>(octets) && adresse < reinterpret_cast<std::uintptr_t>(octets) + taille;
  }
};

// How many times `cherche` lies in the process's readable memory outside `aPart`.
int occurrences(std::string_view cherche, const PageAPart& aPart, char* tampon, std::size_t tailleTampon) {
  std::ifstream cartes("/proc/self/maps");
  const int memoire = open("/proc/self/mem", O_RDONLY | O_CLOEXEC);
  int trouvees = 0;
  for (std::string ligne; std::getline(cartes, ligne);) {
    std::istringstream champs(ligne);
    std::string plage, droits;
    champs >> plage >> droits;
    if (droits.empty() || droits[0] != 'r' || ligne.find("[vvar") != std::string::npos ||
        ligne.find("[vsyscall]") != std::string::npos)
      continue;
    const auto tiret = plage.find('-');
    std::uintptr_t debut = std::stoull(plage.substr(0, tiret), nullptr, 16);
    const std::uintptr_t fin = std::stoull(plage.substr(tiret + 1), nullptr, 16);
    if (aPart.contient(debut)) continue;
    while (debut < fin) {
      const std::size_t voulu = std::min<std::uintptr_t>(tailleTampon, fin - debut);
      const ssize_t lus = pread(memoire, tampon, voulu, static_cast<off_t>(debut));
      if (lus <= 0) break;
      for (const char* p = tampon; (p = static_cast<const char*>(memmem(p, tampon + lus - p, cherche.data(), cherche.size())));
           ++p)
        ++trouvees;
      // Overlapping reads, so that a text across two reads is seen once.
      if (static_cast<std::size_t>(lus) < voulu || fin - debut <= static_cast<std::uintptr_t>(lus)) break;
      debut += static_cast<std::uintptr_t>(lus) - (cherche.size() - 1);
    }
  }
  close(memoire);
  return trouvees;
}

// After a vault is created, saved with a value, opened again with its password, and every holder
// of it is gone, neither the value nor the password is anywhere in the process's memory: every
// buffer that held them was overwritten before it was freed.
TEST(Effacement, NiValeurNiMotDePasseNeRestentEnMemoire) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's shadow memory is too large to scan";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  GTEST_SKIP() << "a sanitizer's shadow memory is too large to scan";
#endif
#endif
  PageAPart page;
  ASSERT_NE(page.octets, MAP_FAILED);
  char* marque = page.octets;
  char* motDePasse = page.octets + 64;
  constexpr std::size_t longueur = 40;
  for (std::size_t i = 0; i < longueur; ++i) {
    marque[i] = static_cast<char>('a' + (i * 7 + 3) % 26);
    motDePasse[i] = static_cast<char>('A' + (i * 11 + 5) % 26);
  }
  char* tampon = page.octets + 4096;
  const std::size_t tailleTampon = PageAPart::taille - 4096;
  const std::string_view valeur(marque, longueur), secret(motDePasse, longueur);

  test::DossierTemporaire d;
  const fs::path dossier = d.chemin() / "fr.orvel.app";
  {
    test::Banc banc(dossier);
    ASSERT_EQ(test::appeler(banc, "creer_coffre", {{"motDePasse", std::string(secret)}}).nature, Reponse::Nature::Resultat);
    ASSERT_EQ(test::appeler(banc, "enregistrer_coffre", {{"entrees", {{"dnmade.note", std::string(valeur)}}}}).nature,
              Reponse::Nature::Resultat);
  }
  {
    test::Banc banc(dossier);
    const Reponse ouverte = test::appeler(banc, "ouvrir_coffre", {{"motDePasse", std::string(secret)}});
    ASSERT_EQ(ouverte.nature, Reponse::Nature::Resultat);
    ASSERT_EQ(ouverte.valeur.at("dnmade.note").get_ref<const std::string&>(), valeur);
    ASSERT_GT(occurrences(valeur, page, tampon, tailleTampon), 0) << "the scan sees live data";
  }
  EXPECT_EQ(occurrences(valeur, page, tampon, tailleTampon), 0) << "a copy of the value was freed unwiped";
  EXPECT_EQ(occurrences(secret, page, tampon, tailleTampon), 0) << "a copy of the password was freed unwiped";
}

}  // namespace
}  // namespace orvel
