#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace orvel {

// The closed set of codes a command or a host service rejects with; the order is the declaration
// order the interface's list follows. Free text from the system never crosses the bridge.
enum class Erreur {
  // The vault and the files of its format
  MotDePasseTropCourt,
  AccesRefuse,
  FichierIllisible,
  VersionInconnue,
  CoffreDejaPresent,
  CoffreAbsent,
  CoffreVerrouille,
  DisqueInaccessible,
  FichierTropVolumineux,
  SauvegardeInconnue,
  BasePerimee,
  ModificationInvalide,
  Interne,
  // Host services
  AdresseNonAutorisee,
  OuvertureImpossible,
  FenetreAbsente,
  MiseAJourImpossible,
  // Direct-exchange connections
  ConnexionInconnue,
  ConnexionFermee,
  ConnexionsTropNombreuses,
  DescriptionRefusee,
  WebrtcIndisponible,
  CanalDejaOuvert,
  CanalImpossible,
  CanalAbsent,
  EnvoiImpossible,
};

constexpr std::string_view code(Erreur e) {
  switch (e) {
    case Erreur::MotDePasseTropCourt: return "mot-de-passe-trop-court";
    case Erreur::AccesRefuse: return "acces-refuse";
    case Erreur::FichierIllisible: return "fichier-illisible";
    case Erreur::VersionInconnue: return "version-inconnue";
    case Erreur::CoffreDejaPresent: return "coffre-deja-present";
    case Erreur::CoffreAbsent: return "coffre-absent";
    case Erreur::CoffreVerrouille: return "coffre-verrouille";
    case Erreur::DisqueInaccessible: return "disque-inaccessible";
    case Erreur::FichierTropVolumineux: return "fichier-trop-volumineux";
    case Erreur::SauvegardeInconnue: return "sauvegarde-inconnue";
    case Erreur::BasePerimee: return "base-perimee";
    case Erreur::ModificationInvalide: return "modification-invalide";
    case Erreur::Interne: return "interne";
    case Erreur::AdresseNonAutorisee: return "adresse-non-autorisee";
    case Erreur::OuvertureImpossible: return "ouverture-impossible";
    case Erreur::FenetreAbsente: return "fenetre-absente";
    case Erreur::MiseAJourImpossible: return "mise-a-jour-impossible";
    case Erreur::ConnexionInconnue: return "connexion-inconnue";
    case Erreur::ConnexionFermee: return "connexion-fermee";
    case Erreur::ConnexionsTropNombreuses: return "connexions-trop-nombreuses";
    case Erreur::DescriptionRefusee: return "description-refusee";
    case Erreur::WebrtcIndisponible: return "webrtc-indisponible";
    case Erreur::CanalDejaOuvert: return "canal-deja-ouvert";
    case Erreur::CanalImpossible: return "canal-impossible";
    case Erreur::CanalAbsent: return "canal-absent";
    case Erreur::EnvoiImpossible: return "envoi-impossible";
  }
  return {};
}

inline constexpr std::size_t nombreErreurs = static_cast<std::size_t>(Erreur::EnvoiImpossible) + 1;

// Every code in declaration order, as the interface lists them.
inline constexpr std::array<std::string_view, nombreErreurs> codesErreur = [] {
  std::array<std::string_view, nombreErreurs> codes{};
  for (std::size_t i = 0; i < nombreErreurs; ++i) codes[i] = code(static_cast<Erreur>(i));
  return codes;
}();

}  // namespace orvel
