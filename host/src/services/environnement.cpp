/*
 * Builds the host's clock, file dialogs and opener from environment variables, falling back to the
 * desktop's services. A fixed clock, scripted dialog answers and JSON-line journals stand in for
 * real time, real dialogs and real launches. A journal wraps whichever dialogs were picked and
 * delegates to them. Journal lines are appended one open at a time, under each object's own mutex.
 */
#include "services/environnement.hpp"

#include "services/bureau.hpp"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

namespace orvel::services {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

class HorlogeSysteme : public Horloge {
 public:
  std::chrono::system_clock::time_point maintenant() const override {
    return std::chrono::system_clock::now();
  }
};

class HorlogeFixe : public Horloge {
 public:
  explicit HorlogeFixe(std::chrono::system_clock::time_point t) : t_(t) {}
  std::chrono::system_clock::time_point maintenant() const override { return t_; }

 private:
  std::chrono::system_clock::time_point t_;
};

void ajouterLigne(const fs::path& fichier, const std::string& ligne) {
  // Each line reopens the file in append mode, so writers from several objects interleave whole
  // calls rather than sharing a stream.
  std::ofstream sortie(fichier, std::ios::app | std::ios::binary);
  sortie << ligne << '\n';
}

// An empty value counts the same as an unset variable.
const char* variable(const char* nom) {
  const char* v = std::getenv(nom);
  return (v && *v) ? v : nullptr;
}

}  // namespace

std::optional<std::chrono::system_clock::time_point> lireInstantUtc(const std::string& texte) {
  std::tm tm{};
  std::istringstream flux(texte);
  flux >> std::get_time(&tm, "%Y-%m-%dT%H:%M:%SZ");
  // The length check rejects trailing text, which `get_time` would leave unread. Four-digit year
  // plus five two-digit fields, the separators, T and Z give exactly twenty characters.
  if (flux.fail() || texte.size() != 20) return std::nullopt;
  // `timegm` reads the fields as UTC, not local time.
  const time_t secondes = timegm(&tm);
  return std::chrono::system_clock::from_time_t(secondes);
}

std::unique_ptr<Horloge> horlogeDepuisEnvironnement() {
  if (const char* fixe = variable("ORVEL_HORLOGE_UTC")) {
    if (auto t = lireInstantUtc(fixe)) return std::make_unique<HorlogeFixe>(*t);
    // A malformed value is reported and the system clock is used instead of failing.
    std::cerr << "ORVEL_HORLOGE_UTC ignorée : « " << fixe << " » n'est pas de la forme AAAA-MM-JJTHH:MM:SSZ\n";
  }
  return std::make_unique<HorlogeSysteme>();
}

ChoixFichier DialoguesScriptes::demander(const DemandeDialogue&) {
  std::lock_guard lock(verrou_);
  // The answer file is read again on every dialog, so lines appended to it between dialogs are
  // answered in turn. A missing file reads as no lines, which cancels.
  std::ifstream entree(fichier_, std::ios::binary);
  std::vector<std::string> lignes;
  for (std::string l; std::getline(entree, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lignes.push_back(std::move(l));
  }
  if (lignesUtilisees_ >= lignes.size()) return {};  // no answer left: cancelled
  const std::string ligne = lignes[lignesUtilisees_++];
  // An empty line cancels. "<non-chemin>" and any relative path both answer that the choice is not
  // a path.
  if (ligne.empty()) return {};
  if (ligne == "<non-chemin>") return {ChoixFichier::Nature::PasUnChemin, {}};
  if (!fs::path(ligne).is_absolute()) return {ChoixFichier::Nature::PasUnChemin, {}};
  return {ChoixFichier::Nature::Chemin, ligne};
}

ChoixFichier DialoguesJournalises::demander(const DemandeDialogue& d) {
  json ligne = {
      {"type", d.type == DemandeDialogue::Type::Enregistrer ? "enregistrer" : "ouvrir"},
      {"nomPropose", d.type == DemandeDialogue::Type::Enregistrer ? json(d.nomPropose) : json(nullptr)},
      {"filtre", d.filtre ? json{{"nom", d.filtre->nom}, {"extensions", d.filtre->extensions}}
                          : json(nullptr)},
      {"dossier", d.dossier ? json(d.dossier->string()) : json(nullptr)},
  };
  {
    std::lock_guard lock(verrou_);
    // The `replace` error handler writes invalid UTF-8 in a proposed name or path as replacement
    // characters instead of throwing.
    ajouterLigne(journal_, ligne.dump(-1, ' ', false, json::error_handler_t::replace));
  }
  // Asked after the journal lock is released, so a blocking dialog never holds it.
  return suivants_->demander(d);
}

std::optional<std::string> OuvreurJournal::ouvrir(const std::string& cible) {
  std::lock_guard lock(verrou_);
  // An empty journal path means only the failure was asked for: nothing is written, and `echec_`
  // is still returned.
  if (!journal_.empty())
    ajouterLigne(journal_, json{{"ouvrir", cible}}.dump(-1, ' ', false, json::error_handler_t::replace));
  return echec_;
}

ServicesDeBase servicesDepuisEnvironnement(std::unique_ptr<Dialogues> dialoguesFenetre) {
  ServicesDeBase s;
  s.horloge = horlogeDepuisEnvironnement();
  // An answer file takes precedence over the window's dialogs. Without either, every dialog is
  // cancelled.
  if (const char* reponses = variable("ORVEL_DIALOGUES"))
    s.dialogues = std::make_unique<DialoguesScriptes>(reponses);
  else if (dialoguesFenetre)
    s.dialogues = std::move(dialoguesFenetre);
  else
    s.dialogues = std::make_unique<DialoguesAbsents>();
  if (const char* journal = variable("ORVEL_DIALOGUES_JOURNAL"))
    s.dialogues = std::make_unique<DialoguesJournalises>(journal, std::move(s.dialogues));
  const char* journal = variable("ORVEL_OUVREUR_JOURNAL");
  // Read with plain `getenv`, so a variable that is set but empty still selects the journal
  // opener, which then fails with an empty description.
  const char* echec = std::getenv("ORVEL_OUVREUR_ECHEC");
  if (journal || echec) {
    s.ouvreur = std::make_unique<OuvreurJournal>(
        journal ? fs::path(journal) : fs::path(),
        echec ? std::optional<std::string>(echec) : std::nullopt);
  } else {
    s.ouvreur = std::make_unique<OuvreurSysteme>();
  }
  return s;
}

}  // namespace orvel::services
