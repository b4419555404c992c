#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "base/resultat.hpp"

// The installed executable, and its replacement by a downloaded one.
namespace orvel::mise_a_jour {

// The running program's file; nothing once it has been replaced (or removed) since the start.
std::optional<std::filesystem::path> executableCourant();

// Installed by the package manager, under /usr or with the package's marker beside it, or not
// writable by the user: updates are the system's business then.
bool gereParLeSysteme(const std::filesystem::path& executable);

// The package's marker, relative to the executable's prefix.
inline constexpr const char* marqueurPaquet = "share/orvel/installe-par-paquet";

// Writes the new program beside the old one, with its mode, flushes it, renames it over the old
// one and flushes the folder. On failure the installed program is untouched.
Resultat<void, std::string> remplacerExecutable(const std::filesystem::path& executable,
                                                std::span<const unsigned char> octets);

}  // namespace orvel::mise_a_jour
