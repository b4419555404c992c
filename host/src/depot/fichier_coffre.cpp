#include "depot/fichier_coffre.hpp"

#include "depot/dossier.hpp"

namespace orvel::depot {

namespace fs = std::filesystem;
using fichiers::Echec;
using fichiers::Mode;

namespace {

fichiers::ResultatFichier<void> ecrireDansDossier(const fs::path& dossier, std::string_view octets, Mode mode) {
  if (auto cree = fichiers::creerDossierPrive(dossier); !cree) return cree;
  return fichiers::ecrire(dossier / nomFichierCoffre, octets, mode);
}

}  // namespace

namespace {

Erreur erreurDeLecture(const Echec& echec) {
  if (echec.code == std::errc::no_such_file_or_directory) return Erreur::CoffreAbsent;
  return echec.versCode();
}

}  // namespace

Resultat<std::string> lireFichierCoffre(const fs::path& dossier) {
  auto octets = fichiers::lire(dossier / nomFichierCoffre);
  if (octets) return std::move(octets).valeur();
  return erreurDeLecture(octets.erreur());
}

Resultat<void> lireFichierCoffreDans(const fs::path& dossier, std::string& octets) {
  if (auto lu = fichiers::lireDans(dossier / nomFichierCoffre, octets); !lu) return erreurDeLecture(lu.erreur());
  return {};
}

fichiers::ResultatFichier<void> ecrireFichierCoffre(const fs::path& dossier, std::string_view octets) {
  return ecrireDansDossier(dossier, octets, Mode::Remplacer);
}

EcritureFichierCoffre::EcritureFichierCoffre(const fs::path& dossier)
    : dossier_(dossier), ecriture_(dossier / nomFichierCoffre, Mode::Remplacer) {}

fichiers::ResultatFichier<void> EcritureFichierCoffre::ajouter(std::string_view octets) {
  if (!dossierPret_) {
    if (auto cree = fichiers::creerDossierPrive(dossier_); !cree) return cree;
    dossierPret_ = true;
  }
  return ecriture_.ajouter(octets);
}

fichiers::ResultatFichier<void> EcritureFichierCoffre::terminer() {
  if (!dossierPret_) {
    if (auto cree = ajouter({}); !cree) return cree;
  }
  return ecriture_.terminer();
}

fichiers::ResultatFichier<void> ecrireNouveauFichierCoffre(const fs::path& dossier, std::string_view octets) {
  if (fichierCoffreExiste(dossier))
    return Echec{std::make_error_code(std::errc::file_exists), "un coffre existe déjà"};
  return ecrireDansDossier(dossier, octets, Mode::Creer);
}

}  // namespace orvel::depot
