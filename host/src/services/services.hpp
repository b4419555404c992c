#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvel {

// What a file dialog answered.
struct ChoixFichier {
  enum class Nature { Chemin, Annule, PasUnChemin };
  Nature nature = Nature::Annule;
  std::string chemin;
};

struct FiltreFichier {
  std::string nom;
  std::vector<std::string> extensions;
};

struct DemandeDialogue {
  enum class Type { Enregistrer, Ouvrir };
  Type type = Type::Enregistrer;
  std::string nomPropose;                       // save dialogs
  std::optional<FiltreFichier> filtre;          // open dialogs
  std::optional<std::filesystem::path> dossier; // where the dialog opens, when the platform says
};

// File dialogs; a call blocks the calling worker thread until the user answers.
class Dialogues {
 public:
  virtual ~Dialogues() = default;
  virtual ChoixFichier demander(const DemandeDialogue& demande) = 0;
};

// Opens a file or a web address with the desktop's default application.
class Ouvreur {
 public:
  virtual ~Ouvreur() = default;
  // Empty on success, the failure's description otherwise.
  virtual std::optional<std::string> ouvrir(const std::string& cible) = 0;
};

// The one clock of the host; every time it gives is UTC.
class Horloge {
 public:
  virtual ~Horloge() = default;
  virtual std::chrono::system_clock::time_point maintenant() const = 0;
};

// Window services; orvel-commandes has no window and answers that they are unavailable.
class Fenetre {
 public:
  virtual ~Fenetre() = default;
  virtual bool disponible() const = 0;
  virtual void fermer() = 0;
  virtual void redemarrer() = 0;
};

// No window at all: orvel-commandes, the tests and the benchmarks.
class FenetreAbsente : public Fenetre {
 public:
  bool disponible() const override { return false; }
  void fermer() override {}
  void redemarrer() override {}
};

}  // namespace orvel
