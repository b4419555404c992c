/*
 * Manages copies of the vault file in the folder sauvegardes. Names are built from a UTC instant
 * and parsed back with strict date and time checks, so only well-formed names are treated as
 * backups. faireSauvegardeQuotidienne copies the vault file once a day, then applies retention.
 * listerSauvegardes keeps only regular files with backup names and sorts them newest first.
 * restaurerSauvegarde opens only a listed name, checks its format, sets the current vault aside
 * and replaces it.
 */
#include "depot/sauvegardes.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "coffre/format.hpp"
#include "depot/dossier.hpp"
#include "depot/fichier_coffre.hpp"
#include "base/erreurs_systeme.hpp"
#include "base/utf8.hpp"

namespace orvel::depot {

namespace fs = std::filesystem;
using namespace std::chrono;
using fichiers::ResultatFichier;

namespace {

constexpr std::string_view prefixeQuotidienne = "coffre-";
constexpr std::string_view prefixeAvantRestauration = "avant-restauration-";
constexpr std::string_view extension = ".orvel";

fichiers::Echec echec(std::error_code ec, std::string_view quoi, const fs::path& chemin) {
  return {ec, std::string(quoi) + " " + chemin.string() + " : " + descriptionSysteme(ec)};
}

bool chiffres(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

int nombre(std::string_view s) {
  int n = 0;
  // Only called on strings that chiffres accepted, each at most four digits long, so the sum
  // cannot overflow.
  for (const char c : s) n = n * 10 + (c - '0');
  return n;
}

// YYYY-MM-DD naming a day that exists.
bool dateValide(std::string_view d) {
  if (d.size() != 10 || d[4] != '-' || d[7] != '-') return false;
  const auto a = d.substr(0, 4), m = d.substr(5, 2), j = d.substr(8, 2);
  if (!chiffres(a) || !chiffres(m) || !chiffres(j)) return false;
  // year_month_day::ok rejects days that do not exist, such as month 02 with day 30, or month 13.
  return year_month_day{year(nombre(a)), month(static_cast<unsigned>(nombre(m))),
                        day(static_cast<unsigned>(nombre(j)))}
      .ok();
}

// HHMMSS within a day.
bool heureValide(std::string_view h) {
  return h.size() == 6 && chiffres(h) && nombre(h.substr(0, 2)) <= 23 && nombre(h.substr(2, 2)) <= 59 &&
         nombre(h.substr(4, 2)) <= 59;
}

// The part between a prefix and the extension, when the name has both.
std::optional<std::string_view> milieu(std::string_view nom, std::string_view prefixe) {
  // The length test keeps the subtraction below from wrapping. A name that is just the prefix plus
  // the extension gives an empty middle, which the date checks then reject.
  if (nom.size() < prefixe.size() + extension.size() || !nom.starts_with(prefixe) || !nom.ends_with(extension))
    return std::nullopt;
  return nom.substr(prefixe.size(), nom.size() - prefixe.size() - extension.size());
}

struct Civil {
  char date[16];   // YYYY-MM-DD
  char heure[16];  // HHMMSS
};

Civil civil(Instant t) {
  // floor to days gives the UTC midnight of the instant. The remainder, cut to whole seconds,
  // gives the time of day.
  const auto jours = floor<days>(t);
  const year_month_day ymd{jours};
  const hh_mm_ss hms{floor<seconds>(t - jours)};
  Civil c{};
  std::snprintf(c.date, sizeof c.date, "%04d-%02u-%02u", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
  std::snprintf(c.heure, sizeof c.heure, "%02d%02d%02d", static_cast<int>(hms.hours().count()),
                static_cast<int>(hms.minutes().count()), static_cast<int>(hms.seconds().count()));
  return c;
}

enum class Entree { Absente, Fichier, AutreChose };

// What is at that name; a link is not followed (a dangling one is something else).
ResultatFichier<Entree> entreeA(const fs::path& chemin) {
  struct stat infos {};
  // lstat looks at a link itself, so a link to a regular file counts as AutreChose, not Fichier.
  if (::lstat(chemin.c_str(), &infos) == 0) return S_ISREG(infos.st_mode) ? Entree::Fichier : Entree::AutreChose;
  if (errno == ENOENT) return Entree::Absente;
  return echec({errno, std::generic_category()}, "examen de", chemin);
}

// The names of the folder's entries, in the listing's order.
ResultatFichier<std::vector<std::string>> nomsDuDossier(const fs::path& dossier) {
  std::error_code ec;
  std::vector<std::string> noms;
  fs::directory_iterator it(dossier, ec), fin;
  for (; !ec && it != fin; it.increment(ec)) noms.push_back(it->path().filename().string());
  if (ec) return echec(ec, "lecture du dossier", dossier);
  return noms;
}

ResultatFichier<void> supprimer(const fs::path& chemin) {
  std::error_code ec;
  fs::remove(chemin, ec);
  if (ec) return echec(ec, "suppression de", chemin);
  return {};
}

// Keeps the `gardees` newest daily names, then drops the pre-restore copies older than the
// oldest daily copy kept.
ResultatFichier<void> appliquerRetention(const fs::path& sauvegardes, std::size_t gardees) {
  auto noms = nomsDuDossier(sauvegardes);
  if (!noms) return noms.erreur();
  std::vector<std::string> quotidiennes;
  for (auto& nom : noms.valeur())
    if (utf8::valide(nom) && milieu(nom, prefixeQuotidienne)) quotidiennes.push_back(std::move(nom));
  // Sorting by bytes is chronological because a fixed-width YYYY-MM-DD follows a fixed prefix.
  // Example: with 12 names and gardees 10, the loop removes the first two and leaves premiere at
  // 2.
  std::sort(quotidiennes.begin(), quotidiennes.end());  // byte order: oldest first
  std::size_t premiere = 0;
  for (; quotidiennes.size() - premiere > gardees; ++premiere)
    if (auto fait = supprimer(sauvegardes / quotidiennes[premiere]); !fait) return fait;

  // With fewer daily copies than gardees, retention is not yet reached, so no pre-restore copy is
  // dropped.
  if (quotidiennes.size() - premiere < gardees) return {};
  const auto plusAncienne = lireNomSauvegarde(quotidiennes[premiere]);
  // When the oldest kept name is not a valid daily name, nothing is pruned.
  if (!plusAncienne || plusAncienne->nature != NatureSauvegarde::Quotidienne) return {};
  auto restants = nomsDuDossier(sauvegardes);
  if (!restants) return restants.erreur();
  for (const auto& nom : restants.valeur()) {
    const auto lu = lireNomSauvegarde(nom);
    // Dates compare as strings, so a pre-restore copy from the same day as the oldest kept daily
    // copy stays.
    if (lu && lu->nature == NatureSauvegarde::AvantRestauration && lu->date < plusAncienne->date)
      if (auto fait = supprimer(sauvegardes / nom); !fait) return fait;
  }
  return {};
}

}  // namespace

std::optional<NomSauvegarde> lireNomSauvegarde(std::string_view nom) {
  // The daily form is tried first. A name that fails it falls through to the pre-restore form.
  if (const auto date = milieu(nom, prefixeQuotidienne); date && dateValide(*date))
    return NomSauvegarde{NatureSauvegarde::Quotidienne, std::string(*date), {}};
  if (const auto reste = milieu(nom, prefixeAvantRestauration)) {
    const auto tiret = reste->rfind('-');
    if (tiret == std::string_view::npos) return std::nullopt;
    const auto date = reste->substr(0, tiret), heure = reste->substr(tiret + 1);
    if (dateValide(date) && heureValide(heure))
      return NomSauvegarde{NatureSauvegarde::AvantRestauration, std::string(date), std::string(heure)};
  }
  return std::nullopt;
}

std::string nomSauvegardeQuotidienne(Instant maintenant) {
  return std::string(prefixeQuotidienne) + civil(maintenant).date + std::string(extension);
}

std::string nomAvantRestauration(Instant maintenant) {
  const Civil c = civil(maintenant);
  return std::string(prefixeAvantRestauration) + c.date + "-" + c.heure + std::string(extension);
}

nlohmann::ordered_json versJson(const Sauvegarde& s) {
  return {{"nom", s.nom},
          {"nature", s.nature == NatureSauvegarde::Quotidienne ? "quotidienne" : "avant-restauration"},
          {"horodatage", s.horodatage},
          {"taille", s.taille}};
}

ResultatFichier<void> faireSauvegardeQuotidienne(const fs::path& dossierCoffre, Instant maintenant,
                                                 std::size_t gardees) {
  auto octets = fichiers::lire(dossierCoffre / nomFichierCoffre);
  // A missing vault file is success with nothing done. Any other read failure stops before the
  // folder is created.
  if (!octets) {
    if (octets.erreur().code == std::errc::no_such_file_or_directory) return {};
    return octets.erreur();
  }
  const fs::path sauvegardes = dossierCoffre / nomDossierSauvegardes;
  if (auto cree = fichiers::creerDossierPrive(sauvegardes); !cree) return cree;

  const fs::path copie = sauvegardes / nomSauvegardeQuotidienne(maintenant);
  auto existe = entreeA(copie);
  if (!existe) return existe.erreur();
  // Today's copy is made once; anything else at its name (a link, a folder) stops it, loudly.
  if (existe.valeur() == Entree::AutreChose)
    return echec(std::make_error_code(std::errc::file_exists), "autre chose qu'une sauvegarde porte le nom", copie);
  // A regular file already at today's name is kept as it is, and retention still runs.
  if (existe.valeur() == Entree::Absente)
    if (auto ecrit = fichiers::ecrire(copie, octets.valeur(), fichiers::Mode::Creer); !ecrit) return ecrit;
  return appliquerRetention(sauvegardes, gardees);
}

Resultat<std::vector<Sauvegarde>> listerSauvegardes(const fs::path& dossierCoffre) {
  const fs::path sauvegardes = dossierCoffre / nomDossierSauvegardes;
  std::error_code ec;
  fs::directory_iterator it(sauvegardes, ec), fin;
  // A missing folder means there is no backup yet. Any other opening error leaves ec set, skips
  // the loop and ends in DisqueInaccessible.
  if (ec == std::errc::no_such_file_or_directory) return std::vector<Sauvegarde>{};
  struct Ligne {
    Sauvegarde sauvegarde;
    std::string cle;  // date, then kind (daily first), then time: ascending is oldest first
  };
  std::vector<Ligne> lignes;
  for (; !ec && it != fin; it.increment(ec)) {
    const std::string nom = it->path().filename().string();
    const auto lu = lireNomSauvegarde(nom);
    if (!lu) continue;
    std::error_code ecEntree;
    const fs::file_status etat = it->symlink_status(ecEntree);  // a link is not followed
    // Links and folders that carry a backup name are left out, as are entries whose status cannot
    // be read.
    if (ecEntree || !fs::is_regular_file(etat)) continue;
    const std::uintmax_t taille = it->file_size(ecEntree);
    if (ecEntree) continue;  // gone meanwhile, or unreadable: skipped
    const bool quotidienne = lu->nature == NatureSauvegarde::Quotidienne;
    std::string horodatage = lu->date;
    if (!quotidienne)
      horodatage += "T" + lu->heure.substr(0, 2) + ":" + lu->heure.substr(2, 2) + ":" + lu->heure.substr(4, 2) + "Z";
    lignes.push_back({{nom, lu->nature, std::move(horodatage), taille},
                      lu->date + (quotidienne ? "0" : "1") + lu->heure});
  }
  if (ec) return Erreur::DisqueInaccessible;
  // Descending order on the key gives newest first.
  std::stable_sort(lignes.begin(), lignes.end(), [](const Ligne& a, const Ligne& b) { return a.cle > b.cle; });
  std::vector<Sauvegarde> liste;
  liste.reserve(lignes.size());
  for (auto& l : lignes) liste.push_back(std::move(l.sauvegarde));
  return liste;
}

Resultat<void> restaurerSauvegarde(const fs::path& dossierCoffre, std::string_view nom, Instant maintenant) {
  auto liste = listerSauvegardes(dossierCoffre);
  if (!liste) return liste.erreur();
  const auto trouvee = std::find_if(liste.valeur().begin(), liste.valeur().end(),
                                    [&](const Sauvegarde& s) { return s.nom == nom; });
  // The argument is only compared with listed names, so a path piece in it can never match.
  if (trouvee == liste.valeur().end()) return Erreur::SauvegardeInconnue;

  // Only the listed name is joined to the folder: nothing from the argument reaches a path.
  const fs::path sauvegardes = dossierCoffre / nomDossierSauvegardes;
  auto octets = fichiers::lire(sauvegardes / trouvee->nom);
  // A backup that vanished between the listing and the read is reported as unknown.
  if (!octets)
    return octets.erreur().code == std::errc::no_such_file_or_directory ? Erreur::SauvegardeInconnue
                                                                         : Erreur::DisqueInaccessible;
  // The backup's bytes must parse as a vault file before anything on disk changes, and the
  // parser's error is returned as it is.
  if (auto lu = coffre::format::lireFichier(octets.valeur()); !lu) return lu.erreur();

  auto actuel = lireFichierCoffre(dossierCoffre);
  // The current vault file is copied aside before it is replaced, under a name that carries the
  // restore instant.
  if (actuel) {
    if (!fichiers::creerDossierPrive(sauvegardes)) return Erreur::DisqueInaccessible;
    const fs::path miseDeCote = sauvegardes / nomAvantRestauration(maintenant);
    if (auto ecrit = fichiers::ecrire(miseDeCote, actuel.valeur(), fichiers::Mode::Creer); !ecrit)
      return Erreur::DisqueInaccessible;
  } else if (actuel.erreur() != Erreur::CoffreAbsent) {
    return Erreur::DisqueInaccessible;
  }
  // Any write failure collapses to DisqueInaccessible. The pre-restore copy, if it was made,
  // stays.
  if (auto ecrit = ecrireFichierCoffre(dossierCoffre, octets.valeur()); !ecrit) return Erreur::DisqueInaccessible;
  return {};
}

}  // namespace orvel::depot
