#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/resultat.hpp"
#include "base/fichiers.hpp"

// Byte-for-byte copies of the vault file in the folder "sauvegardes": one a UTC day, taken at an
// opening, and one set aside before each restore. All dates and times are UTC.
namespace orvel::depot {

using Instant = std::chrono::system_clock::time_point;

inline constexpr std::size_t sauvegardesQuotidiennesGardees = 10;

enum class NatureSauvegarde { Quotidienne, AvantRestauration };

// What a backup's file name says. Any other name is not a backup.
struct NomSauvegarde {
  NatureSauvegarde nature;
  std::string date;   // YYYY-MM-DD, a valid calendar date
  std::string heure;  // HHMMSS; empty for a daily backup
};
std::optional<NomSauvegarde> lireNomSauvegarde(std::string_view nom);

std::string nomSauvegardeQuotidienne(Instant maintenant);  // coffre-YYYY-MM-DD.orvel
std::string nomAvantRestauration(Instant maintenant);      // avant-restauration-YYYY-MM-DD-HHMMSS.orvel

// One element of the listing.
struct Sauvegarde {
  std::string nom;
  NatureSauvegarde nature;
  std::string horodatage;  // YYYY-MM-DD, or YYYY-MM-DDTHH:MM:SSZ for a pre-restore copy
  std::uintmax_t taille;
};
// Its members in the order nom, nature, horodatage, taille.
nlohmann::ordered_json versJson(const Sauvegarde& sauvegarde);

// Copies the vault file under the day's name unless that day already has its copy, then keeps
// the `gardees` newest daily copies and drops the pre-restore copies older than the oldest of
// them. No vault file: nothing to do. The first failure stops it; what was done stays.
fichiers::ResultatFichier<void> faireSauvegardeQuotidienne(const std::filesystem::path& dossierCoffre, Instant maintenant,
                                                 std::size_t gardees = sauvegardesQuotidiennesGardees);

// The backups of the folder, newest first; empty when there is no folder "sauvegardes".
// "disque-inaccessible" when it cannot be listed.
Resultat<std::vector<Sauvegarde>> listerSauvegardes(const std::filesystem::path& dossierCoffre);

// Replaces the vault file by the listed backup `nom`, after setting the current vault file aside
// under the pre-restore name of `maintenant`. Only a name found in the listing is ever opened.
// "sauvegarde-inconnue", "fichier-illisible", "version-inconnue" or "disque-inaccessible".
// The caller holds the vault lock and locks the session on success.
Resultat<void> restaurerSauvegarde(const std::filesystem::path& dossierCoffre, std::string_view nom,
                                   Instant maintenant);

}  // namespace orvel::depot
