/*
 * Test fixtures: a randomly named temporary folder deleted with its content on destruction, and a
 * bench that builds one command context over its own members.
 */
#include "outils_test.hpp"

#include <random>

namespace orvel::test {

namespace fs = std::filesystem;

DossierTemporaire::DossierTemporaire() {
  std::random_device hasard;
  chemin_ = fs::temp_directory_path() / ("orvel-test-" + std::to_string(hasard()) + std::to_string(hasard()));
  fs::create_directories(chemin_);
}

DossierTemporaire::~DossierTemporaire() {
  std::error_code ec;
  // Owner rights are restored first, so a test that locked the folder still lets it be removed.
  fs::permissions(chemin_, fs::perms::owner_all, fs::perm_options::add, ec);
  fs::remove_all(chemin_, ec);
}

Banc::Banc(std::optional<fs::path> dossier)
    : dialogues(std::make_unique<services::DialoguesAbsents>()),
      ouvreur(fs::path(), std::nullopt),
      ctx{session, dernierExport, *dialogues, ouvreur, horloge, fenetre, std::move(dossier)} {}

}  // namespace orvel::test
