// Saving exported documents where the user chooses, and opening the last one.
#include "commandes/gestionnaires.hpp"
#include "documents/fichier_choisi.hpp"
#include "documents/nom_propose.hpp"
#include "services/services_test.hpp"

namespace orvel::commandes {

namespace {

constexpr const char* contenuPasEnOctets = "le contenu du fichier doit être transmis en octets";

// A raw body as it is, or a JSON array of integers from 0 to 255; nothing for any other body.
std::optional<std::vector<unsigned char>> contenuDuCorps(const Corps* corps) {
  if (!corps) return std::nullopt;
  if (corps->octets) return corps->octets;
  if (!corps->valeurJson || !corps->valeurJson->is_array()) return std::nullopt;
  std::vector<unsigned char> octets;
  octets.reserve(corps->valeurJson->size());
  for (const json& v : *corps->valeurJson) {
    if (v.is_number_unsigned() && v.get<std::uint64_t>() <= 255)
      octets.push_back(static_cast<unsigned char>(v.get<std::uint64_t>()));
    else if (v.is_number_integer() && v.get<std::int64_t>() >= 0 && v.get<std::int64_t>() <= 255)
      octets.push_back(static_cast<unsigned char>(v.get<std::int64_t>()));
    else
      return std::nullopt;
  }
  return octets;
}

}  // namespace

Reponse enregistrerFichier(Contexte& ctx, const Appel& appel) {
  const auto contenu = contenuDuCorps(appel.corps);
  if (!contenu) return Reponse::rejet(contenuPasEnOctets);

  std::optional<std::string> entete;
  if (auto it = appel.corps->entetes.find("x-nom-fichier"); it != appel.corps->entetes.end())
    entete = it->second;
  DemandeDialogue demande;
  demande.type = DemandeDialogue::Type::Enregistrer;
  demande.nomPropose = documents::nomProposeDepuisEntete(entete);
  demande.dossier = services::dossierDocuments();
  const ChoixFichier choix = ctx.dialogues.demander(demande);
  if (choix.nature != ChoixFichier::Nature::Chemin) return Reponse::resultat(false);

  if (const std::error_code echec = fichier_choisi::ecrire(choix.chemin, *contenu))
    return Reponse::rejet("écriture impossible : " + echec.message());
  {
    std::lock_guard lock(ctx.dernierExport.verrou);
    ctx.dernierExport.chemin = choix.chemin;
  }
  return Reponse::resultat(true);
}

Reponse ouvrirDernierExport(Contexte& ctx, const Appel&) {
  std::optional<std::filesystem::path> chemin;
  {
    std::lock_guard lock(ctx.dernierExport.verrou);
    chemin = ctx.dernierExport.chemin;
  }
  if (!chemin) return Reponse::rejet("aucun document n'a été exporté");
  // The lock is not held here: the desktop may take its time to start the application.
  if (auto echec = ctx.ouvreur.ouvrir(chemin->string()))
    return Reponse::rejet("ouverture impossible : " + *echec);
  return Reponse::resultat(nullptr);
}

}  // namespace orvel::commandes
