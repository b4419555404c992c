#include "depot/transfert.hpp"

#include "coffre/format.hpp"
#include "depot/dossier.hpp"
#include "depot/ecriture.hpp"
#include "documents/fichier_choisi.hpp"
#include "services/services_test.hpp"

namespace orvel::depot {

namespace fs = std::filesystem;

Resultat<bool> exporterCoffre(const fs::path& dossierCoffre, Dialogues& dialogues) {
  auto octets = lireFichierCoffre(dossierCoffre);
  if (!octets) return octets.erreur();
  DemandeDialogue demande;
  demande.type = DemandeDialogue::Type::Enregistrer;
  demande.nomPropose = nomProposeTransfert;
  demande.dossier = services::dossierDocuments();
  const ChoixFichier choix = dialogues.demander(demande);
  if (choix.nature != ChoixFichier::Nature::Chemin) return false;
  const auto& o = octets.valeur();
  if (const std::error_code ec = fichier_choisi::ecrire(
          choix.chemin, {reinterpret_cast<const unsigned char*>(o.data()), o.size()}))
    return ec == std::errc::file_exists ? ErreurCoffre::CoffreDejaPresent : ErreurCoffre::DisqueInaccessible;
  return true;
}

Resultat<bool> installerCoffre(const fs::path& dossierCoffre, Dialogues& dialogues) {
  if (fichierCoffreExiste(dossierCoffre)) return ErreurCoffre::CoffreDejaPresent;
  DemandeDialogue demande;
  demande.type = DemandeDialogue::Type::Ouvrir;
  demande.filtre = FiltreFichier{std::string(filtreTransfert), {"orvel"}};
  const ChoixFichier choix = dialogues.demander(demande);
  if (choix.nature == ChoixFichier::Nature::Annule) return false;
  if (choix.nature == ChoixFichier::Nature::PasUnChemin) return ErreurCoffre::DisqueInaccessible;
  auto lu = fichier_choisi::lireTexte(choix.chemin, tailleMaximaleTransfertOctets);
  if (auto* erreur = std::get_if<ErreurCoffre>(&lu)) return *erreur;
  const std::string& octets = std::get<std::string>(lu);
  if (auto fichier = coffre::format::lireFichier(octets); !fichier) return fichier.erreur();
  if (auto ecrit = ecrireNouveauFichierCoffre(dossierCoffre, octets); !ecrit) return ecrit.erreur().versCode();
  return true;
}

}  // namespace orvel::depot
