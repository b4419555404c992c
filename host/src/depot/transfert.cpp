/*
 * Copies the vault file out to, or in from, a file the user picks in a dialog. Export reads the
 * vault first, so a missing vault fails before any dialog opens. Import refuses as soon as a vault
 * file already exists, then reads the chosen file within the size limit and checks its format
 * before writing it.
 */
#include "depot/transfert.hpp"

#include "coffre/format.hpp"
#include "depot/dossier.hpp"
#include "depot/fichier_coffre.hpp"
#include "services/bureau.hpp"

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
  // Both a cancel and a choice that is not a path give false here, whereas installerCoffre reports
  // the latter as DisqueInaccessible.
  if (choix.nature != ChoixFichier::Nature::Chemin) return false;
  if (auto ecrit = fichiers::ecrire(choix.chemin, octets.valeur(), fichiers::Mode::FichierChoisiPrive); !ecrit)
    return ecrit.erreur().versCode();
  return true;
}

Resultat<bool> installerCoffre(const fs::path& dossierCoffre, Dialogues& dialogues) {
  if (fichierCoffreExiste(dossierCoffre)) return Erreur::CoffreDejaPresent;
  DemandeDialogue demande;
  demande.type = DemandeDialogue::Type::Ouvrir;
  demande.filtre = FiltreFichier{std::string(filtreTransfert), {"orvel"}};
  const ChoixFichier choix = dialogues.demander(demande);
  if (choix.nature == ChoixFichier::Nature::Annule) return false;
  if (choix.nature == ChoixFichier::Nature::PasUnChemin) return Erreur::DisqueInaccessible;
  auto lu = fichiers::lireTexte(choix.chemin, tailleMaximaleTransfertOctets);
  if (!lu) return lu.erreur();
  const std::string& octets = lu.valeur();
  // Parsing only rejects input that is not in the vault format; the text read is what gets
  // written, unchanged.
  if (auto fichier = coffre::format::lireFichier(octets); !fichier) return fichier.erreur();
  if (auto ecrit = ecrireNouveauFichierCoffre(dossierCoffre, octets); !ecrit) return ecrit.erreur().versCode();
  return true;
}

}  // namespace orvel::depot
