#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <system_error>
#include <variant>

#include "commandes/erreurs.hpp"

// Files the user picked in a dialog, outside the vault folder: documents, exchange files,
// transfer files.
namespace orvel::fichier_choisi {

// Creates the file or replaces its whole content, and flushes it to the device (a transfer file
// may be on a stick that is pulled out right after). An empty code on success.
std::error_code ecrire(const std::filesystem::path& chemin, std::span<const unsigned char> octets);

// The file's text. Never reads more than one byte past the limit, whatever the file is (a
// device, a file growing meanwhile): FichierTropVolumineux beyond it, FichierIllisible when the
// bytes are not UTF-8, DisqueInaccessible when it cannot be opened or read.
std::variant<std::string, ErreurCoffre> lireTexte(const std::filesystem::path& chemin,
                                                  std::uint64_t tailleMaximaleOctets);

}  // namespace orvel::fichier_choisi
