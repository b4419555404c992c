/*
 * Declares the closed set of vault error values and a constexpr mapping from each one to a fixed
 * lowercase, hyphen-separated text code.
 */
#pragma once

#include <string_view>

namespace orvel {

// The closed set of vault error codes; the order is the declaration order the interface relies on.
enum class ErreurCoffre {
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
  Interne,
};

constexpr std::string_view code(ErreurCoffre e) {
  switch (e) {
    case ErreurCoffre::MotDePasseTropCourt: return "mot-de-passe-trop-court";
    case ErreurCoffre::AccesRefuse: return "acces-refuse";
    case ErreurCoffre::FichierIllisible: return "fichier-illisible";
    case ErreurCoffre::VersionInconnue: return "version-inconnue";
    case ErreurCoffre::CoffreDejaPresent: return "coffre-deja-present";
    case ErreurCoffre::CoffreAbsent: return "coffre-absent";
    case ErreurCoffre::CoffreVerrouille: return "coffre-verrouille";
    case ErreurCoffre::DisqueInaccessible: return "disque-inaccessible";
    case ErreurCoffre::FichierTropVolumineux: return "fichier-trop-volumineux";
    case ErreurCoffre::SauvegardeInconnue: return "sauvegarde-inconnue";
    case ErreurCoffre::Interne: return "interne";
  }
  // Reached only for a value outside the listed enumerators, such as an integer cast to the enum;
  // it is reported as the internal error instead of leaving the function without a value.
  return "interne";
}

}  // namespace orvel
