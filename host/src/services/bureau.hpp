#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "services/services.hpp"

// The desktop's own services, through GIO.
namespace orvel::services {

// Opens with the desktop's default application.
class OuvreurSysteme : public Ouvreur {
 public:
  std::optional<std::string> ouvrir(const std::string& cible) override;
};

// The user's documents folder, when the platform knows it.
std::optional<std::filesystem::path> dossierDocuments();

}  // namespace orvel::services
