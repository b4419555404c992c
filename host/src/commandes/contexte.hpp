#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "commandes/etat.hpp"
#include "services/services.hpp"

namespace orvel {

using nlohmann::json;

// Pushes a host event to the page (or to the standard output of orvel-commandes).
using EmetteurEvenements = std::function<void(const std::string& nom, const json& donnees)>;

// Everything a command may use: the two managed states and the services. Built once per process.
struct Contexte {
  Session& session;
  DernierExport& dernierExport;
  Dialogues& dialogues;
  Ouvreur& ouvreur;
  const Horloge& horloge;
  Fenetre& fenetre;
  // The vault folder, or nothing when the platform cannot say where it is.
  std::optional<std::filesystem::path> dossierCoffre;
  EmetteurEvenements emettre = [](const std::string&, const json&) {};
};

// A raw request body and its headers, for the commands that take bytes.
struct Corps {
  std::optional<std::vector<unsigned char>> octets;  // a raw body
  std::optional<json> valeurJson;                    // a body given as JSON instead
  std::map<std::string, std::string> entetes;        // header names in lower case
};

// One call, its arguments already checked against the table.
struct Appel {
  const json& arguments;
  const Corps* corps = nullptr;
};

}  // namespace orvel
