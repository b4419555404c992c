#include "commandes/executeur.hpp"

#include "base/texte_json.hpp"
#include "coffre/format.hpp"
#include "coffre/lecture_json.hpp"
#include "commandes/coffre/coffre.hpp"

namespace orvel {

Executeur::Executeur(Contexte& ctx, unsigned nombreDeFils) : ctx_(ctx) {
  for (unsigned i = 0; i < nombreDeFils; ++i) fils_.emplace_back([this] { boucle(); });
}

Executeur::~Executeur() {
  {
    std::lock_guard lock(verrou_);
    arret_ = true;
  }
  travail_.notify_all();
  for (auto& f : fils_) f.join();
}

void Executeur::soumettre(std::string nom, json arguments, std::optional<Corps> corps,
                          Rappel rappel) {
  ajouter({std::move(nom), std::move(arguments), std::move(corps), std::move(rappel), std::nullopt});
}

void Executeur::soumettreMessage(std::string message, Rappel rappel) {
  ajouter({{}, nullptr, std::nullopt, std::move(rappel), std::move(message)});
}

void Executeur::ajouter(Tache tache) {
  {
    std::lock_guard lock(verrou_);
    file_.push_back(std::move(tache));
  }
  travail_.notify_one();
}

Resultat<MessagePont, std::string> lireMessagePont(std::string_view texte) {
  // The size before anything; the reader bounds the depth itself, so the byte-by-byte scan that
  // names the reason runs only on a text it refused.
  if (texte.size() > texte_json::tailleMaximaleOctets) return "message du pont " + *texte_json::refus(texte);
  auto lu = coffre::lecture_json::analyserValeur(texte, texte_json::profondeurMaximale);
  if (!lu) {
    if (auto refus = texte_json::refus(texte)) return "message du pont " + *refus;
    return std::string("message du pont illisible");
  }
  json& message = *lu;
  if (!message.is_object() || !message.contains("nom") || !message["nom"].is_string())
    return std::string("message du pont illisible");
  auto arguments = message.find("arguments");
  return MessagePont{message["nom"].get<std::string>(), arguments != message.end() ? std::move(*arguments) : json(nullptr)};
}

std::optional<std::string_view> texteCarteAEnregistrer(std::string_view texte, bool* jeton) {
  // Exactly the text JSON.stringify writes for this call; any other spelling is read in full.
  constexpr std::string_view debut = R"({"nom":"enregistrer_coffre","arguments":{"entrees":)";
  constexpr std::string_view finJeton = R"(,"jeton":true}})";
  const bool avecJeton = jeton && texte.ends_with(finJeton);
  const std::string_view fin = avecJeton ? finJeton : "}}";
  if (texte.size() > texte_json::tailleMaximaleOctets || texte.size() < debut.size() + fin.size() ||
      !texte.starts_with(debut) || !texte.ends_with(fin))
    return std::nullopt;
  if (jeton) *jeton = avecJeton;
  return texte.substr(debut.size(), texte.size() - debut.size() - fin.size());
}

namespace {

Reponse executerMessage(Contexte& ctx, const std::string& texte) {
  // A save of a map already in the vault's canonical form is sealed from the call's own text.
  // The map is checked while it is sealed; a map that is not canonical goes the ordinary way.
  bool jeton = false;
  if (auto carte = texteCarteAEnregistrer(texte, &jeton)) {
    try {
      if (auto reponse = commandes::enregistrerTexteCarte(ctx, *carte, jeton)) return std::move(*reponse);
    } catch (const std::exception&) {
      return Reponse::rejet(Erreur::Interne);
    }
  }
  auto message = lireMessagePont(texte);
  if (!message) return Reponse::refuse(message.erreur());
  return executer(ctx, message.valeur().nom, message.valeur().arguments, nullptr);
}

}  // namespace

void Executeur::attendreFin() {
  std::unique_lock lock(verrou_);
  fini_.wait(lock, [this] { return file_.empty() && enCours_ == 0; });
}

void Executeur::boucle() {
  for (;;) {
    Tache tache;
    {
      std::unique_lock lock(verrou_);
      travail_.wait(lock, [this] { return arret_ || !file_.empty(); });
      if (file_.empty()) return;
      tache = std::move(file_.front());
      file_.pop_front();
      ++enCours_;
    }
    Reponse r = tache.message ? executerMessage(ctx_, *tache.message)
                              : executer(ctx_, tache.nom, tache.arguments, tache.corps ? &*tache.corps : nullptr);
    tache.rappel(std::move(r));
    {
      std::lock_guard lock(verrou_);
      --enCours_;
    }
    fini_.notify_all();
  }
}

}  // namespace orvel
