/*
 * Lists every bridge command with its declared arguments and their kinds, whether it takes a byte
 * body, its handler and whether its answer may be large, and runs calls against that list.
 * executer looks the name up and refuses malformed calls. It then either routes a JSON body to a
 * body command or checks the declared arguments. Finally it runs the handler and turns any
 * std::exception it throws into an internal rejection. Only declared keys are checked; extra
 * members pass through.
 */
#include "commandes/table.hpp"

#include <cstdint>

#include "commandes/gestionnaires.hpp"

namespace orvel {

namespace c = commandes;
using enum TypeArgument;

namespace {
// Marks a command whose answer may be megabytes.
constexpr bool volumineuse = true;
}  // namespace

const std::vector<DefinitionCommande>& tableDesCommandes() {
  // Built on the first call and never changed afterwards, so the pointers trouverCommande hands
  // out stay valid for the whole run.
  static const std::vector<DefinitionCommande> table = {
      {"etat_coffre", {}, false, c::etatCoffre},
      {"creer_coffre", {{"motDePasse", Texte}}, false, c::creerCoffre},
      {"ouvrir_coffre", {{"motDePasse", Texte}}, false, c::ouvrirCoffre, volumineuse},
      {"ouvrir_coffre_par_secours", {{"codeSecours", Texte}, {"nouveauMotDePasse", Texte}}, false,
       c::ouvrirCoffreParSecours, volumineuse},
      {"lire_coffre", {}, false, c::lireCoffre, volumineuse},
      {"enregistrer_coffre", {{"entrees", Entrees}}, false, c::enregistrerCoffre},
      // A save of what changed since the map of token `base`, which the host rebuilds whole.
      {"modifier_coffre", {{"base", Texte}, {"remplacees", Entrees}, {"retirees", Textes}, {"epissures", Epissures}},
       false, c::modifierCoffre},
      {"changer_mot_de_passe", {{"ancienMotDePasse", Texte}, {"nouveauMotDePasse", Texte}}, false,
       c::changerMotDePasse},
      {"lister_sauvegardes", {}, false, c::listerSauvegardes},
      {"restaurer_sauvegarde", {{"nom", Texte}}, false, c::restaurerSauvegarde},
      {"exporter_coffre", {}, false, c::exporterCoffre},
      {"installer_coffre", {}, false, c::installerCoffre},
      {"ouvrir_fichier_echange", {}, false, c::ouvrirFichierEchange, volumineuse},
      {"enregistrer_fichier_protege",
       {{"nomPropose", Texte}, {"texte", Texte}, {"motDePasse", Texte}}, false,
       c::enregistrerFichierProtege},
      {"proteger_texte_echange", {{"texte", Texte}, {"motDePasse", Texte}}, false,
       c::protegerTexteEchange, volumineuse},
      {"dechiffrer_fichier_echange", {{"fichier", Texte}, {"motDePasse", Texte}}, false,
       c::dechiffrerFichierEchange, volumineuse},
      {"enregistrer_fichier", {}, true, c::enregistrerFichier},
      {"ouvrir_dernier_export", {}, false, c::ouvrirDernierExport},

      // Host services beyond the seventeen and the save of changes.
      {"version_application", {}, false, c::versionApplication},
      {"ouvrir_adresse", {{"adresse", Texte}}, false, c::ouvrirAdresse},
      {"fermer_fenetre", {}, false, c::fermerFenetre},
      {"redemarrer_application", {}, false, c::redemarrerApplication},
      {"verifier_mise_a_jour", {}, false, c::verifierMiseAJour},
      {"installer_mise_a_jour", {}, false, c::installerMiseAJour},
      // Direct-exchange data channel; its events are pair-rassemblement, pair-connexion,
      // pair-canal, pair-messages (then pair_lire) and pair-tampon-bas.
      {"pair_creer", {}, false, c::pairCreer},
      {"pair_canal", {{"id", Texte}, {"etiquette", Texte}}, false, c::pairCanal},
      {"pair_offre", {{"id", Texte}}, false, c::pairOffre},
      {"pair_reponse", {{"id", Texte}}, false, c::pairReponse},
      {"pair_description_locale", {{"id", Texte}, {"type", Texte}, {"sdp", Texte}}, false,
       c::pairDescriptionLocale},
      {"pair_description_distante", {{"id", Texte}, {"type", Texte}, {"sdp", Texte}}, false,
       c::pairDescriptionDistante},
      {"pair_envoyer", {{"id", Texte}}, false, c::pairEnvoyer},
      {"pair_lire", {{"id", Texte}}, false, c::pairLire},
      {"pair_seuil", {{"id", Texte}}, false, c::pairSeuil},
      {"pair_fermer_canal", {{"id", Texte}}, false, c::pairFermerCanal},
      {"pair_fermer", {{"id", Texte}}, false, c::pairFermer},
      {"pair_verifier_stun", {}, false, c::pairVerifierStun},
  };
  return table;
}

const DefinitionCommande* trouverCommande(std::string_view nom) {
  // A linear scan of the 36 entries; the first entry with the name wins, and an unknown name gives
  // nullptr.
  for (const auto& def : tableDesCommandes())
    if (def.nom == nom) return &def;
  return nullptr;
}

std::optional<std::string> verifierArguments(const DefinitionCommande& def, const json& arguments) {
  // With no declared arguments, a missing value (null) or any object passes, members included,
  // which lets pair_creer read its optional serveursStun and politique; an array or a string is
  // refused.
  if (def.arguments.empty()) {
    if (arguments.is_null() || arguments.is_object()) return std::nullopt;
    return "les arguments de " + std::string(def.nom) + " doivent être un objet";
  }
  // Once arguments are declared, null is no longer accepted: the object is required.
  if (!arguments.is_object())
    return "les arguments de " + std::string(def.nom) + " doivent être un objet";
  // Keys are checked in the table's order and the first failure is returned, so a call with two
  // faults hears only of the first.
  for (const auto& attendu : def.arguments) {
    const std::string cle(attendu.cle);
    auto it = arguments.find(cle);
    if (it == arguments.end())
      return "argument manquant pour " + std::string(def.nom) + " : " + cle;
    switch (attendu.type) {
      case TypeArgument::Texte:
        if (!it->is_string()) return "l'argument " + cle + " doit être un texte";
        break;
      // Every member value must be a string; an empty object passes, and the message names the
      // first key whose value is not text.
      case TypeArgument::Entrees:
        if (!it->is_object()) return "l'argument " + cle + " doit être un objet de textes";
        for (const auto& [k, v] : it->items())
          if (!v.is_string())
            return "l'argument " + cle + " doit être un objet de textes (valeur de « " + k +
                   " » non textuelle)";
        break;
      case TypeArgument::Textes:
        if (!it->is_array()) return "l'argument " + cle + " doit être un tableau de textes";
        for (const auto& v : *it)
          if (!v.is_string()) return "l'argument " + cle + " doit être un tableau de textes";
        break;
      // Each splice object needs texts cle and texte and whole numbers debut and longueur that are
      // not negative: 0 and 5 pass, -1 or 2.5 fail.
      case TypeArgument::Epissures: {
        const std::string attendu = "l'argument " + cle +
                                    " doit être un tableau d'objets {cle, debut, longueur, texte}";
        if (!it->is_array()) return attendu;
        for (const auto& e : *it) {
          if (!e.is_object()) return attendu;
          const auto texte = [&](const char* n) { return e.contains(n) && e[n].is_string(); };
          const auto naturel = [&](const char* n) {
            return e.contains(n) && e[n].is_number_integer() && (e[n].is_number_unsigned() || e[n].get<std::int64_t>() >= 0);
          };
          if (!texte("cle") || !texte("texte") || !naturel("debut") || !naturel("longueur")) return attendu;
        }
        break;
      }
    }
  }
  return std::nullopt;
}

Reponse executer(Contexte& ctx, std::string_view nom, const json& arguments, const Corps* corps) {
  const DefinitionCommande* def = trouverCommande(nom);
  // Unknown names and bytes sent to a command without a body are refusals of a malformed call, not
  // rejections with a code.
  if (!def) return Reponse::refuse("commande inconnue : " + std::string(nom));
  if (corps && !def->corpsOctets) return Reponse::refuse(std::string(nom) + " ne prend pas de corps d'octets");
  if (def->corpsOctets) {
    if (!corps) {
      // Called like the other commands, its arguments are the body given as JSON; a missing one
      // is the command's own refusal of a body that is not bytes.
      Corps corpsJson;
      corpsJson.valeurJson = arguments;
      // Re-entering with null arguments and this body takes the branch above with a body present,
      // so the recursion goes only one level and argument checks are skipped; the handler judges
      // the JSON.
      return executer(ctx, nom, nullptr, &corpsJson);
    }
  } else if (auto refus = verifierArguments(*def, arguments)) {
    return Reponse::refuse(*refus);
  }
  try {
    // Handlers may still throw, for instance from at() or get_ref on an argument they read that
    // the table does not declare; that becomes the internal rejection below.
    return def->executer(ctx, Appel{arguments, corps});
  } catch (const std::exception&) {
    // Nothing unexpected leaves a command as free text.
    return Reponse::rejet(Erreur::Interne);
  }
}

}  // namespace orvel
