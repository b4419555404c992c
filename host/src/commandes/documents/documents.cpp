// Saving exported documents where the user chooses, and opening the last one.
#include "base/erreurs_systeme.hpp"
#include "base/fichiers.hpp"
#include "commandes/gestionnaires.hpp"
#include "documents/nom_propose.hpp"
#include "services/bureau.hpp"

namespace orvel::commandes {

namespace {

constexpr const char* contenuPasEnOctets = "le contenu du fichier doit être transmis en octets";

}  // namespace

// Gives the raw bytes when present; otherwise a JSON array whose elements are all integers from 0
// to 255, e.g. [0, 255] gives two bytes while [256], [-1] or [1.5] gives nothing. A missing body
// or a value that is not an array also gives nothing.
std::optional<std::vector<unsigned char>> contenuDuCorps(const Corps* corps) {
  if (!corps) return std::nullopt;
  if (corps->octets) return corps->octets;
  if (!corps->valeurJson || !corps->valeurJson->is_array()) return std::nullopt;
  std::vector<unsigned char> octets;
  octets.reserve(corps->valeurJson->size());
  for (const json& v : *corps->valeurJson) {
    // nlohmann stores a non-negative integer as either unsigned or signed, depending on how it was
    // parsed, so both kinds are accepted and range-checked.
    if (v.is_number_unsigned() && v.get<std::uint64_t>() <= 255)
      octets.push_back(static_cast<unsigned char>(v.get<std::uint64_t>()));
    else if (v.is_number_integer() && v.get<std::int64_t>() >= 0 && v.get<std::int64_t>() <= 255)
      octets.push_back(static_cast<unsigned char>(v.get<std::int64_t>()));
    else
      return std::nullopt;
  }
  return octets;
}

Reponse enregistrerFichier(Contexte& ctx, const Appel& appel) {
  const auto contenu = contenuDuCorps(appel.corps);
  if (!contenu) return Reponse::rejetDocument(contenuPasEnOctets);

  std::optional<std::string> entete;
  // appel.corps is not null here, since contenuDuCorps gives nothing without a body.
  if (auto it = appel.corps->entetes.find("x-nom-fichier"); it != appel.corps->entetes.end())
    entete = it->second;
  DemandeDialogue demande;
  demande.type = DemandeDialogue::Type::Enregistrer;
  demande.nomPropose = documents::nomProposeDepuisEntete(entete);
  demande.dossier = services::dossierDocuments();
  const ChoixFichier choix = ctx.dialogues.demander(demande);
  // A cancelled dialog, or a choice that is not a path, answers false rather than a rejection, and
  // nothing is written.
  if (choix.nature != ChoixFichier::Nature::Chemin) return Reponse::resultat(false);

  const std::string_view octets(reinterpret_cast<const char*>(contenu->data()), contenu->size());
  if (auto ecrit = fichiers::ecrire(choix.chemin, octets, fichiers::Mode::FichierChoisi); !ecrit)
    return Reponse::rejetDocument("écriture impossible : " + descriptionSysteme(ecrit.erreur().code));
  {
    // Only a successful write records the path. The lock keeps this from overlapping the copy
    // taken in ouvrirDernierExport.
    std::lock_guard lock(ctx.dernierExport.verrou);
    ctx.dernierExport.chemin = choix.chemin;
  }
  return Reponse::resultat(true);
}

Reponse ouvrirDernierExport(Contexte& ctx, const Appel&) {
  std::optional<std::filesystem::path> chemin;
  {
    std::lock_guard lock(ctx.dernierExport.verrou);
    // The path is copied under the lock, so the desktop call below works on its own value.
    chemin = ctx.dernierExport.chemin;
  }
  if (!chemin) return Reponse::rejetDocument("aucun document n'a été exporté");
  // The lock is not held here: the desktop may take its time to start the application.
  if (auto echec = ctx.ouvreur.ouvrir(chemin->string()))
    return Reponse::rejetDocument("ouverture impossible : " + *echec);
  return Reponse::resultat(nullptr);
}

}  // namespace orvel::commandes
