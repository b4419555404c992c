// The bridge's direct-exchange services: one peer connection per id, its events pushed to the page.
#include <glib.h>

#include <iostream>

#include "commandes/gestionnaires.hpp"
#include "pair/registre.hpp"

namespace orvel::commandes {

namespace {

using pair::Description;
using pair::Pair;

// A batch read by the page stays well below what one bridge answer comfortably carries.
constexpr std::size_t lotLectureUnites = 1'048'576;
// A setting lists a few servers; more would only slow the gathering down.
constexpr std::size_t serveursStunMaximum = 8;

const std::string& texte(const Appel& appel, const char* cle) {
  return appel.arguments.at(cle).get_ref<const std::string&>();
}

// Runs `f` on the connection named by the call, or rejects when there is none.
template <typename F>
Reponse surPair(const Appel& appel, F f) {
  auto pair = pair::registre().trouver(texte(appel, "id"));
  if (!pair) return Reponse::rejet(Erreur::ConnexionInconnue);
  return f(*pair);
}

// The detail goes to the standard error; the page is given the code.
Reponse rejeter(const pair::EchecPair& echec) {
  std::cerr << "échange direct : " << echec.detail << std::endl;
  return Reponse::rejet(echec.code);
}

template <typename T>
Reponse repondre(const pair::Resultat<T>& r, json valeur) {
  if (!r) return rejeter(r.erreur());
  return Reponse::resultat(std::move(valeur));
}

json versJson(const Description& d) { return {{"type", d.type}, {"sdp", d.sdp}}; }

}  // namespace

Reponse pairCreer(Contexte& ctx, const Appel& appel) {
  pair::Configuration configuration;
  const json& args = appel.arguments;
  if (args.is_object() && args.contains("serveursStun")) {
    const json& serveurs = args["serveursStun"];
    if (!serveurs.is_array()) return Reponse::refuse("l'argument serveursStun doit être une liste de textes");
    for (const auto& s : serveurs) {
      if (!s.is_string()) return Reponse::refuse("l'argument serveursStun doit être une liste de textes");
      // Malformed addresses are skipped, as the page does; the ICE agent takes the first good one.
      if (auto adresse = pair::adresseStun(s.get_ref<const std::string&>()); adresse && !configuration.serveurStun)
        configuration.serveurStun = *adresse;
    }
  }
  if (args.is_object() && args.contains("politique")) {
    const json& p = args["politique"];
    if (p != "all" && p != "relay") return Reponse::refuse("l'argument politique doit valoir all ou relay");
    configuration.relaisSeulement = p == "relay";
  }
  auto id = pair::registre().creer(configuration, ctx.emettre);
  return repondre(id, id ? json{{"id", id.valeur()}} : json());
}

// The teacher's list of STUN servers, checked by the same reader as pair_creer: each address in
// the page's form ("stun:host:port"), or null where it cannot be used.
Reponse pairVerifierStun(Contexte&, const Appel& appel) {
  const json& args = appel.arguments;
  const json& serveurs = args.is_object() && args.contains("serveurs") ? args["serveurs"] : args;
  if (!serveurs.is_array() || serveurs.size() > serveursStunMaximum)
    return Reponse::refuse("l'argument serveurs doit être une liste d'au plus " + std::to_string(serveursStunMaximum) +
                           " textes");
  json lus = json::array();
  for (const auto& s : serveurs) {
    if (!s.is_string()) return Reponse::refuse("l'argument serveurs doit être une liste de textes");
    const auto adresse = pair::adresseStun(s.get_ref<const std::string&>());
    // "stun://host:port" back to the page's "stun:host:port".
    lus.push_back(adresse ? json("stun:" + adresse->substr(7)) : json());
  }
  return Reponse::resultat({{"serveurs", std::move(lus)}});
}

Reponse pairCanal(Contexte&, const Appel& appel) {
  bool ordonne = true;
  if (auto it = appel.arguments.find("ordonne"); it != appel.arguments.end()) {
    if (!it->is_boolean()) return Reponse::refuse("l'argument ordonne doit être un booléen");
    ordonne = it->get<bool>();
  }
  return surPair(appel, [&](Pair& p) {
    return repondre(p.connexion->creerCanal(texte(appel, "etiquette"), ordonne), nullptr);
  });
}

Reponse pairOffre(Contexte&, const Appel& appel) {
  return surPair(appel, [](Pair& p) {
    auto d = p.connexion->creerOffre();
    return repondre(d, d ? versJson(d.valeur()) : json());
  });
}

Reponse pairReponse(Contexte&, const Appel& appel) {
  return surPair(appel, [](Pair& p) {
    auto d = p.connexion->creerReponse();
    return repondre(d, d ? versJson(d.valeur()) : json());
  });
}

Reponse pairDescriptionLocale(Contexte&, const Appel& appel) {
  return surPair(appel, [&](Pair& p) {
    return repondre(p.connexion->definirDescriptionLocale({texte(appel, "type"), texte(appel, "sdp")}), nullptr);
  });
}

Reponse pairDescriptionDistante(Contexte&, const Appel& appel) {
  return surPair(appel, [&](Pair& p) {
    return repondre(p.connexion->definirDescriptionDistante({texte(appel, "type"), texte(appel, "sdp")}), nullptr);
  });
}

Reponse pairEnvoyer(Contexte&, const Appel& appel) {
  const json* messages = nullptr;
  if (auto it = appel.arguments.find("messages"); it != appel.arguments.end() && it->is_array()) messages = &*it;
  if (!messages) return Reponse::refuse("l'argument messages doit être une liste de textes");
  for (const auto& m : *messages)
    if (!m.is_string()) return Reponse::refuse("l'argument messages doit être une liste de textes");
  return surPair(appel, [&](Pair& p) {
    pair::Tampon tampon = p.connexion->tampon();
    for (const auto& m : *messages) {
      auto r = p.connexion->envoyer(m.get_ref<const std::string&>());
      if (!r) return rejeter(r.erreur());
      tampon = r.valeur();
    }
    return Reponse::resultat({{"tampon", pair::versJson(tampon)}});
  });
}

Reponse pairLire(Contexte&, const Appel& appel) {
  return surPair(appel, [](Pair& p) {
    auto lot = p.actif->entrants().lire(lotLectureUnites);
    json messages = json::array();
    for (auto& m : lot.messages) {
      if (!m.binaire) {
        messages.push_back(std::move(m.contenu));
        continue;
      }
      gchar* b64 = g_base64_encode(reinterpret_cast<const guchar*>(m.contenu.data()), m.contenu.size());
      messages.push_back({{"octets", b64}});
      g_free(b64);
    }
    return Reponse::resultat({{"messages", std::move(messages)}, {"reste", lot.reste}, {"tampon", pair::versJson(p.connexion->tampon())}});
  });
}

Reponse pairSeuil(Contexte&, const Appel& appel) {
  auto it = appel.arguments.find("seuil");
  if (it == appel.arguments.end() || !it->is_number_unsigned())
    return Reponse::refuse("l'argument seuil doit être un entier positif");
  const auto seuil = it->get<std::uint64_t>();
  return surPair(appel, [&](Pair& p) {
    p.connexion->definirSeuilTamponBas(seuil);
    return Reponse::resultat({{"tampon", pair::versJson(p.connexion->tampon())}});
  });
}

Reponse pairFermerCanal(Contexte&, const Appel& appel) {
  return surPair(appel, [](Pair& p) {
    p.connexion->fermerCanal();
    return Reponse::resultat(nullptr);
  });
}

Reponse pairFermer(Contexte&, const Appel& appel) {
  // Closing what is already gone is not an error: the page may close twice.
  pair::registre().fermer(texte(appel, "id"));
  return Reponse::resultat(nullptr);
}

}  // namespace orvel::commandes
