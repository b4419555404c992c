#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "base/resultat.hpp"
#include "services/services.hpp"

// Moving the vault to another computer: the transfer file is the vault file's bytes, unchanged.
// The caller holds the vault lock for the whole run, dialog included.
namespace orvel::depot {

inline constexpr std::uint64_t tailleMaximaleTransfertOctets = 209'715'200;
inline constexpr std::string_view nomProposeTransfert = "mes-donnees-orvel.orvel";
inline constexpr std::string_view filtreTransfert = "Fichier de transfert ORVEL";

// Copies the vault file where the user chooses: true when written, false when cancelled.
// "coffre-absent", "disque-inaccessible" or "coffre-deja-present".
Resultat<bool> exporterCoffre(const std::filesystem::path& dossierCoffre, Dialogues& dialogues);

// Installs a transfer file the user chooses as the vault file, never over an existing one and
// without deriving anything: true when installed, false when cancelled.
Resultat<bool> installerCoffre(const std::filesystem::path& dossierCoffre, Dialogues& dialogues);

}  // namespace orvel::depot
