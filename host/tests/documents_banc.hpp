#pragma once

// A command context for the commands that show dialogs: answers from a file as ORVEL_DIALOGUES
// gives them, the dialog journal, the opener journal, a settable clock; and small vault files.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "coffre/fichier_scelle.hpp"
#include "commandes/table.hpp"
#include "outils_test.hpp"

namespace orvel::test {

inline std::string lireOctets(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

inline void ecrireOctets(const std::filesystem::path& p, const std::string& octets) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << octets;
}

inline std::vector<json> lignesJson(const std::filesystem::path& p) {
  std::vector<json> lignes;
  std::ifstream f(p);
  for (std::string l; std::getline(f, l);) lignes.push_back(json::parse(l));
  return lignes;
}

struct BancDialogues {
  DossierTemporaire d;
  std::filesystem::path dossierCoffre = d.chemin() / "fr.orvel.app";
  std::filesystem::path reponses = d.chemin() / "dialogues.txt";
  std::filesystem::path journalDialogues = d.chemin() / "dialogues.jsonl";
  std::filesystem::path journalOuvreur = d.chemin() / "ouvreur.jsonl";
  Banc banc{dossierCoffre};
  services::DialoguesJournalises dialogues{journalDialogues,
                                           std::make_unique<services::DialoguesScriptes>(reponses)};
  services::OuvreurJournal ouvreur{journalOuvreur, std::nullopt};
  Contexte ctx{banc.session, banc.dernierExport, dialogues, ouvreur, banc.horloge, banc.fenetre, dossierCoffre};

  // The next dialog's answer: a path, "" for cancelled, "<non-chemin>".
  void repondre(const std::string& ligne) { std::ofstream(reponses, std::ios::app) << ligne << '\n'; }
  std::vector<json> journal() const { return lignesJson(journalDialogues); }
  Reponse appeler(std::string_view nom, const json& arguments = nullptr) {
    return lue(executer(ctx, nom, arguments, nullptr));
  }
  void regler(const std::string& instantUtc) { banc.horloge.instant = *services::lireInstantUtc(instantUtc); }
};

// A rejection's code, or "" for an answer.
inline std::string rejet(const Reponse& r) {
  return r.nature == Reponse::Nature::Rejet ? r.valeur.get<std::string>() : std::string();
}

// Vault files with the lightest derivation the format allows: a test pays the real 64 MiB
// derivation only where it means to.
inline constexpr coffre::ParametresDerivation derivationLegere{64, 1, 1};

inline std::string fichierCoffreDeTest(const std::string& motDePasse, const json& entrees) {
  using namespace coffre;
  auto cle = CleSecrete::aleatoire();
  auto mdp = scellerCle(cle.valeur(), octetsDe(motDePasse), etiquettes::motDePasse, derivationLegere);
  auto secours = scellerCle(cle.valeur(), octetsDe(std::string_view("SECOURS")), etiquettes::secours,
                            derivationLegere);
  auto contenu = scellerContenu(entrees, cle.valeur());
  EXPECT_TRUE(mdp && secours && contenu);
  return format::ecrireFichier(Fichier{derivationLegere, mdp.valeur(), secours.valeur(), contenu.valeur()});
}

}  // namespace orvel::test
