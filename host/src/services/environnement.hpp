#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "services/services.hpp"

// The services as the test variables pick them (a fixed clock, scripted dialogs, journals), or
// the desktop's own; shared by both executables.
namespace orvel::services {

// ORVEL_HORLOGE_UTC fixes the time; otherwise the system clock.
std::unique_ptr<Horloge> horlogeDepuisEnvironnement();
// Parses YYYY-MM-DDTHH:MM:SSZ.
std::optional<std::chrono::system_clock::time_point> lireInstantUtc(const std::string& texte);

// Answers each dialog with the next unused line of a file (re-read at each dialog).
class DialoguesScriptes : public Dialogues {
 public:
  explicit DialoguesScriptes(std::filesystem::path fichier) : fichier_(std::move(fichier)) {}
  ChoixFichier demander(const DemandeDialogue& demande) override;

 private:
  std::filesystem::path fichier_;
  std::mutex verrou_;
  std::size_t lignesUtilisees_ = 0;
};

// Appends one JSON line per dialog to a journal, then asks the wrapped dialogs.
class DialoguesJournalises : public Dialogues {
 public:
  DialoguesJournalises(std::filesystem::path journal, std::unique_ptr<Dialogues> suivants)
      : journal_(std::move(journal)), suivants_(std::move(suivants)) {}
  ChoixFichier demander(const DemandeDialogue& demande) override;

 private:
  std::filesystem::path journal_;
  std::unique_ptr<Dialogues> suivants_;
  std::mutex verrou_;
};

// Dialogs where there is no window and no answer file: every dialog is cancelled.
class DialoguesAbsents : public Dialogues {
 public:
  ChoixFichier demander(const DemandeDialogue&) override { return {}; }
};

// Writes {"ouvrir": TARGET} lines instead of opening, failing with ORVEL_OUVREUR_ECHEC when set.
class OuvreurJournal : public Ouvreur {
 public:
  OuvreurJournal(std::filesystem::path journal, std::optional<std::string> echec)
      : journal_(std::move(journal)), echec_(std::move(echec)) {}
  std::optional<std::string> ouvrir(const std::string& cible) override;

 private:
  std::filesystem::path journal_;
  std::optional<std::string> echec_;
  std::mutex verrou_;
};

// Wraps the dialogs and picks the opener as the test variables ask. `fenetre` serves the dialogs
// when no answer file is given.
struct ServicesDeBase {
  std::unique_ptr<Horloge> horloge;
  std::unique_ptr<Dialogues> dialogues;
  std::unique_ptr<Ouvreur> ouvreur;
};
ServicesDeBase servicesDepuisEnvironnement(std::unique_ptr<Dialogues> dialoguesFenetre);

}  // namespace orvel::services
