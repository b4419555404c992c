#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "commandes/contexte.hpp"
#include "commandes/reponse.hpp"
#include "services/environnement.hpp"

namespace orvel::test {

// A fresh temporary folder, removed with its content at the end of the test.
class DossierTemporaire {
 public:
  DossierTemporaire();
  ~DossierTemporaire();
  const std::filesystem::path& chemin() const { return chemin_; }

 private:
  std::filesystem::path chemin_;
};

class HorlogeReglable : public Horloge {
 public:
  std::chrono::system_clock::time_point instant{};
  std::chrono::system_clock::time_point maintenant() const override { return instant; }
};

// A command context over a vault folder, with scripted dialogs and a journal opener.
struct Banc {
  explicit Banc(std::optional<std::filesystem::path> dossier);
  Session session;
  DernierExport dernierExport;
  std::unique_ptr<Dialogues> dialogues;
  services::OuvreurJournal ouvreur;
  HorlogeReglable horloge;
  FenetreAbsente fenetre;
  Contexte ctx;
};

// A result the command gave as JSON text, read into `valeur` so that tests compare values.
inline Reponse lue(Reponse r) {
  if (r.resultatEnTexte) r.valeur = json::parse(*r.resultatEnTexte);
  return r;
}

}  // namespace orvel::test
