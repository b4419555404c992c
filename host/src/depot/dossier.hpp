#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace orvel::depot {

inline constexpr std::string_view nomFichierCoffre = "coffre.orvel";
inline constexpr std::string_view nomDossierSauvegardes = "sauvegardes";

// $XDG_DATA_HOME/fr.orvel.app, where an unset or empty XDG_DATA_HOME means $HOME/.local/share;
// nothing when neither says where the data folder is. Creates nothing.
std::optional<std::filesystem::path> dossierCoffreDepuisEnvironnement();

// True when "coffre.orvel" exists in the folder as a regular file (a missing folder counts as absent).
bool fichierCoffreExiste(const std::filesystem::path& dossier);

}  // namespace orvel::depot
