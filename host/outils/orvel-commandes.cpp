// Serves the host's commands over the standard streams, one JSON object per line, with no window.
#include <fcntl.h>
#include <limits.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <initializer_list>
#include <iostream>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include <sodium.h>

#include "base/texte_json.hpp"
#include "coffre/lecture_json.hpp"
#include "commandes/coffre/coffre.hpp"
#include "commandes/executeur.hpp"
#include "commandes/memoire.hpp"
#include "depot/dossier.hpp"
#include "pair/registre.hpp"
#include "services/environnement.hpp"

using namespace orvel;
using nlohmann::json;

namespace {

std::mutex sortieVerrou;

// Whole lines straight to the descriptor, written from their pieces: answers from several threads
// never interleave, no stream buffer is shared between threads, and a map of ten megabytes is
// written from where it lies rather than copied into its line.
void ecrirePieces(std::initializer_list<std::string_view> pieces) {
  std::vector<iovec> reste;
  for (std::string_view p : pieces)
    if (!p.empty()) reste.push_back({const_cast<char*>(p.data()), p.size()});
  std::lock_guard lock(sortieVerrou);
  for (std::size_t i = 0; i < reste.size();) {
    const ssize_t n = ::writev(STDOUT_FILENO, reste.data() + i, static_cast<int>(std::min<std::size_t>(reste.size() - i, IOV_MAX)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the reader has gone
    for (auto ecrits = static_cast<std::size_t>(n); ecrits > 0;) {
      const std::size_t pris = std::min(ecrits, reste[i].iov_len);
      reste[i].iov_base = static_cast<char*>(reste[i].iov_base) + pris;
      reste[i].iov_len -= pris;
      ecrits -= pris;
      if (reste[i].iov_len == 0) ++i;
    }
  }
}

void ecrireTexte(std::string_view texte) { ecrirePieces({texte, "\n"}); }

void ecrire(const nlohmann::ordered_json& ligne) { ecrireTexte(ligne.dump(-1, ' ', false, json::error_handler_t::replace)); }

// The body of enregistrer_fichier: "corps" in Base64, or "corpsJson".
std::optional<Corps> lireCorps(const json& requete, std::string& refus) {
  if (!requete.contains("corps") && !requete.contains("corpsJson")) return std::nullopt;
  Corps corps;
  if (auto it = requete.find("corps"); it != requete.end()) {
    if (!it->is_string()) { refus = "« corps » doit être du Base64"; return std::nullopt; }
    const std::string& b64 = it->get_ref<const std::string&>();
    std::vector<unsigned char> octets(b64.size() / 4 * 3 + 3);
    size_t longueur = 0;
    if (sodium_base642bin(octets.data(), octets.size(), b64.data(), b64.size(), nullptr, &longueur,
                          nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
      refus = "« corps » n'est pas du Base64 valide";
      return std::nullopt;
    }
    octets.resize(longueur);
    corps.octets = std::move(octets);
  } else {
    corps.valeurJson = requete.at("corpsJson");
  }
  if (auto it = requete.find("entetes"); it != requete.end() && it->is_object())
    for (const auto& [nom, valeur] : it->items())
      if (valeur.is_string()) {
        std::string cle = nom;
        for (auto& ch : cle) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        corps.entetes[cle] = valeur.get<std::string>();
      }
  return corps;
}

using coffre::lecture_json::Membres;

std::optional<std::string_view> membre(const Membres& membres, std::string_view nom) {
  for (const auto& [n, v] : membres)
    if (n == nom) return v;
  return std::nullopt;
}

// The map's text of a save, to be sealed from the line itself with no tree built when it is
// canonical, as the page writes it. Nothing for any other call, which takes the ordinary way.
std::optional<std::string_view> carteAEnregistrer(const Membres& requete, const std::optional<Membres>& arguments,
                                                  const json& commande) {
  if (commande != "enregistrer_coffre" || membre(requete, "corps") || membre(requete, "corpsJson") || !arguments)
    return std::nullopt;
  return membre(*arguments, "entrees");
}

}  // namespace

int main() {
  garderGrandsTamponsEnTas();
  if (sodium_init() < 0) {
    std::cerr << "orvel-commandes : initialisation cryptographique impossible\n";
    return 1;
  }
  std::signal(SIGPIPE, SIG_IGN);
  // The input's lines are read from the descriptor itself; a pipe of a megabyte takes a save's
  // line in fewer pieces, so its writer waits less (the system may refuse: then as it is).
  ::fcntl(STDIN_FILENO, F_SETPIPE_SZ, 1 << 20);
  Session session;
  DernierExport dernierExport;
  FenetreAbsente fenetre;
  auto services = services::servicesDepuisEnvironnement(nullptr);
  Contexte ctx{session, dernierExport, *services.dialogues, *services.ouvreur, *services.horloge,
               fenetre, depot::dossierCoffreDepuisEnvironnement()};
  ctx.emettre = [](const std::string& nom, const json& donnees) {
    json ligne = donnees.is_object() ? donnees : json{{"donnees", donnees}};
    ligne["evenement"] = nom;
    ecrire(ligne);
  };
  {
    Executeur executeur(ctx, 8);
    texte_json::LecteurLignes lignes(STDIN_FILENO);
    std::string_view texte;
    for (texte_json::Ligne lue; (lue = lignes.lire(texte)) != texte_json::Ligne::Fin;) {
      if (lue == texte_json::Ligne::TropLongue) {
        ecrire({{"id", nullptr}, {"refus", "ligne illisible : trop volumineuse (plus de " +
                                               std::to_string(texte_json::tailleMaximaleOctets) + " octets)"}});
        continue;
      }
      if (texte.find_first_not_of(" \t\r") == std::string::npos) continue;
      // One pass checks the whole line but the map of a save, only stepped over: the save checks it
      // as strictly while it seals it. A line the quick pass refuses, or whose map is not saved
      // that way, is read again whole, so that it is answered as ever. Each member is then read
      // on its own. The bounds' own message says why a line too deep is refused.
      std::optional<std::string_view> carteNonVerifiee;
      auto lus = coffre::lecture_json::analyserMembres(texte, texte_json::profondeurMaximale, "arguments", "entrees",
                                                       carteNonVerifiee);
      const auto lireEnEntier = [&] {
        carteNonVerifiee.reset();
        lus = coffre::lecture_json::analyserMembres(texte, texte_json::profondeurMaximale, "arguments");
      };
      if (!lus) lireEnEntier();
      const auto refuserLigne = [&] {
        const auto refus = texte_json::refus(texte);
        ecrire({{"id", nullptr}, {"refus", "ligne illisible : " + refus.value_or("un objet JSON est attendu")}});
      };
      if (!lus) {
        refuserLigne();
        continue;
      }
      const Membres* membres = &lus->first;
      const auto lire = [&](std::string_view nom) {
        const auto valeur = membre(*membres, nom);
        return valeur ? coffre::lecture_json::analyserValeur(*valeur, texte_json::profondeurMaximale - 1).value()
                      : json();
      };
      const auto repondreA = [](json id) {
        return [id](Reponse r) {
          std::string membreId = "\"id\":";
          Reponse::ajouterJson(membreId, id);
          membreId.push_back(',');
          if (r.nature == Reponse::Nature::Resultat && r.resultatEnTexte) {
            ecrirePieces({"{", membreId, "\"resultat\":", *r.resultatEnTexte, "}\n"});
            return;
          }
          ecrireTexte(r.texteEnveloppe(membreId));
        };
      };
      // A save of the map's text itself, with no tree built, when it is canonical as the page writes
      // it: on this thread, the map being a view into the line, which the next line replaces.
      bool essaye = false;  // a map that is not canonical is not checked twice
      const auto enregistrerLaCarte = [&]() -> bool {
        const auto carte = carteAEnregistrer(*membres, lus->second, lire("commande"));
        if (essaye || !carte || (carteNonVerifiee && carte->data() != carteNonVerifiee->data())) return false;
        essaye = true;
        std::optional<Reponse> reponse;
        try {
          const auto jeton = membre(*lus->second, "jeton");
          reponse = commandes::enregistrerTexteCarte(ctx, *carte, jeton && *jeton == "true");
        } catch (const std::exception&) {
          reponse = Reponse::rejet(Erreur::Interne);
        }
        if (reponse) repondreA(lire("id"))(std::move(*reponse));
        return reponse.has_value();
      };
      if (carteNonVerifiee) {
        // Only a save of that very map, which checks it, answers from the quick reading.
        if (enregistrerLaCarte()) continue;
        lireEnEntier();
        if (!lus) {
          refuserLigne();
          continue;
        }
        membres = &lus->first;
      }
      json id = lire("id");
      const json commande = lire("commande");
      if (!commande.is_string()) {
        ecrire({{"id", id}, {"refus", "« commande » manquante"}});
        continue;
      }
      const auto repondre = repondreA(id);
      if (!carteNonVerifiee && enregistrerLaCarte()) continue;
      json requete = json::object();
      for (const char* nom : {"corps", "corpsJson", "entetes"})
        if (membre(*membres, nom)) requete[nom] = lire(nom);
      std::string refus;
      std::optional<Corps> corps = lireCorps(requete, refus);
      if (!refus.empty()) {
        ecrire({{"id", id}, {"refus", refus}});
        continue;
      }
      json arguments = lire("arguments");  // null when absent, as before
      executeur.soumettre(commande.get<std::string>(), std::move(arguments), std::move(corps), repondre);
    }
    executeur.attendreFin();
    pair::registre().fermerTout();  // the client is gone: so is every connection it opened
  }
  return 0;
}
