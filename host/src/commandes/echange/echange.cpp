// Protected exchange files and the reading of exchange files. No lock: these share no state
// and run beside anything.
#include "commandes/gestionnaires.hpp"
#include "base/fichiers.hpp"
#include "echange/protection.hpp"
#include "services/bureau.hpp"

namespace orvel::commandes {

namespace {

// The largest exchange file read, 20 MiB (20 × 1024 × 1024 = 20,971,520 bytes).
constexpr std::uint64_t tailleMaximaleEchangeOctets = 20'971'520;
// The label the open dialog shows for its filter, which is paired with the orvel extension.
constexpr const char* filtreEchange = "Fichier d'échange ORVEL";

const std::string& texte(const Appel& appel, const char* cle) {
  return appel.arguments.at(cle).get_ref<const std::string&>();
}

}  // namespace

// Only returns the protected text to the page, with nothing written; any failure of protegerTexte
// is answered as its rejection.
Reponse protegerTexteEchange(Contexte&, const Appel& appel) {
  auto protege = echange::protegerTexte(texte(appel, "texte"), texte(appel, "motDePasse"));
  if (!protege) return Reponse::rejet(protege.erreur());
  return Reponse::resultat(std::move(protege).valeur());
}

Reponse enregistrerFichierProtege(Contexte& ctx, const Appel& appel) {
  // A short password is refused before any dialog opens.
  auto protege = echange::protegerTexte(texte(appel, "texte"), texte(appel, "motDePasse"));
  if (!protege) return Reponse::rejet(protege.erreur());
  DemandeDialogue demande;
  demande.type = DemandeDialogue::Type::Enregistrer;
  demande.nomPropose = texte(appel, "nomPropose");
  demande.dossier = services::dossierDocuments();
  const ChoixFichier choix = ctx.dialogues.demander(demande);
  if (choix.nature != ChoixFichier::Nature::Chemin) return Reponse::resultat(false);
  // Written with FichierChoisiPrive, whereas enregistrerFichier writes plain exports with
  // FichierChoisi.
  if (auto ecrit = fichiers::ecrire(choix.chemin, protege.valeur(), fichiers::Mode::FichierChoisiPrive); !ecrit)
    return Reponse::rejet(ecrit.erreur().versCode());
  return Reponse::resultat(true);
}

Reponse ouvrirFichierEchange(Contexte& ctx, const Appel&) {
  DemandeDialogue demande;
  demande.type = DemandeDialogue::Type::Ouvrir;
  demande.filtre = FiltreFichier{filtreEchange, {"orvel"}};
  const ChoixFichier choix = ctx.dialogues.demander(demande);
  // A cancel answers null rather than a rejection. A choice that is not a path is rejected as an
  // inaccessible disk, and any other choice is read as text up to the size limit.
  if (choix.nature == ChoixFichier::Nature::Annule) return Reponse::resultat(nullptr);
  if (choix.nature == ChoixFichier::Nature::PasUnChemin) return Reponse::rejet(Erreur::DisqueInaccessible);
  auto lu = fichiers::lireTexte(choix.chemin, tailleMaximaleEchangeOctets);
  if (!lu) return Reponse::rejet(lu.erreur());
  return Reponse::resultat(std::move(lu).valeur());
}

// Decrypts text the page already holds, such as the text ouvrirFichierEchange returned; any
// failure of dechiffrerTexte is answered as its rejection.
Reponse dechiffrerFichierEchange(Contexte&, const Appel& appel) {
  auto clair = echange::dechiffrerTexte(texte(appel, "fichier"), texte(appel, "motDePasse"));
  if (!clair) return Reponse::rejet(clair.erreur());
  return Reponse::resultat(std::move(clair).valeur());
}

}  // namespace orvel::commandes
