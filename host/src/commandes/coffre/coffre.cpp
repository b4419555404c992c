// The vault commands. Each holds the session's lock for its whole run (etat_coffre only to look),
// so two vault commands never interleave their file operations.
#include <filesystem>
#include <iostream>

#include "commandes/coffre/coffre.hpp"

#include "coffre/fichier_scelle.hpp"
#include "coffre/lecture_json.hpp"
#include "commandes/gestionnaires.hpp"
#include "depot/dossier.hpp"
#include "depot/fichier_coffre.hpp"
#include "depot/sauvegardes.hpp"

namespace orvel::commandes {

namespace fs = std::filesystem;
using namespace coffre;

namespace {

const std::string& texte(const Appel& appel, const char* cle) {
  return appel.arguments.at(cle).get_ref<const std::string&>();
}

// The daily copy of the vault file made by the openings. A failure never fails the opening: it
// only leaves a line on the standard error stream.
void sauvegardeQuotidienne(Contexte& ctx, const fs::path& dossier) {
  if (auto fait = depot::faireSauvegardeQuotidienne(dossier, ctx.horloge.maintenant()); !fait)
    std::cerr << "sauvegarde quotidienne impossible : " << fait.erreur().description << std::endl;
}

Resultat<void> ecrire(const fs::path& dossier, const Resultat<std::string>& octets) {
  if (!octets) return octets.erreur();
  if (auto ecrit = depot::ecrireFichierCoffre(dossier, octets.valeur()); !ecrit) return ecrit.erreur().versCode();
  return {};
}

// The opened file under a new password way in, its map unchanged.
Resultat<std::string> resceller(const Fichier& f, const CleScellee& motDePasse, const CoffreDechiffreEnTexte& d) {
  const auto carte = format::CarteCanonique::verifier(d.carte);
  if (!carte) return Erreur::Interne;  // ouvrirContenuEnTexte answers canonical text only
  return construireFichier(f.derivation, motDePasse, f.secours, d.cle, *carte);
}

// Stores the open vault; the content key held until now is wiped as it is replaced.
void stocker(Session& session, CoffreOuvert coffre) { session.coffre = std::move(coffre); }

// A caller that names the kept map's token asks for it with "jeton": true.
bool avecJeton(const Appel& appel) {
  if (!appel.arguments.is_object()) return false;
  auto it = appel.arguments.find("jeton");
  return it != appel.arguments.end() && it->is_boolean() && it->get<bool>();
}

// The envelope of a map answered with its token: the map goes between these, its token between
// the first two.
constexpr std::string_view avantJeton = "{\"jeton\":\"", apresJeton = "\",\"entrees\":", finEnveloppe = "}";
constexpr std::size_t tailleJeton = 32;

// The room a map read leaves around itself for that envelope, when the caller asks for it.
Marges margesCarte(bool jeton) {
  return jeton ? Marges{avantJeton.size() + tailleJeton + apresJeton.size(), finEnveloppe.size()} : Marges{};
}

// A map read (with the margins of margesCarte(jeton)): kept by the open vault, and answered with
// its token when the caller asks for it, the envelope written in those margins.
Reponse carteLue(CoffreOuvert& coffre, std::string texte, bool jeton) {
  const Marges marges = margesCarte(jeton);
  const std::string_view carte =
      std::string_view(texte).substr(marges.avant, texte.size() - marges.avant - marges.apres);
  coffre.gardee.garder(carte);
  if (!jeton) return Reponse::resultatJson(std::move(texte));
  const std::string& j = coffre.gardee.jeton();
  if (j.size() != tailleJeton) {  // a token of another length: the envelope built aside
    std::string s;
    s.append(avantJeton).append(j).append(apresJeton).append(carte).append(finEnveloppe);
    return Reponse::resultatJson(std::move(s));
  }
  std::string(avantJeton).append(j).append(apresJeton).copy(texte.data(), marges.avant);
  finEnveloppe.copy(texte.data() + texte.size() - marges.apres, marges.apres);
  return Reponse::resultatJson(std::move(texte));
}

Reponse jetonOuRien(const CoffreOuvert& coffre, bool jeton) {
  return jeton ? Reponse::resultat({{"jeton", coffre.gardee.jeton()}}) : Reponse::resultat(nullptr);
}

// A save of a canonical map's text: sealed (checked for the canonical form meanwhile), written,
// then kept. Nothing when the text is not canonical; a failure forgets the kept map, since the
// page no longer knows what the file holds.
std::optional<Reponse> enregistrerTexte(Contexte& ctx, CoffreOuvert& coffre, std::string_view texte, bool jeton) {
  auto construit = construireFichierSiCanonique(coffre, texte);
  if (!construit) return std::nullopt;
  if (!*construit) {
    coffre.gardee.oublier();
    return Reponse::rejet(construit->erreur());
  }
  // Written once sealed: written piece by piece as it was sealed, a large file was slower.
  if (auto ecrit = depot::ecrireFichierCoffre(*ctx.dossierCoffre, coffre.tamponFichier); !ecrit) {
    coffre.gardee.oublier();
    return Reponse::rejet(ecrit.erreur().versCode());
  }
  coffre.gardee.garder(texte);
  return jetonOuRien(coffre, jeton);
}

// The table has checked every member's type.
Modification lireModification(const json& a) {
  Modification m;
  for (const auto& [cle, valeur] : a.at("remplacees").items())
    m.remplacees.emplace_back(cle, valeur.get<std::string>());
  for (const auto& cle : a.at("retirees")) m.retirees.push_back(cle.get<std::string>());
  for (const auto& e : a.at("epissures"))
    m.epissures.push_back({e.at("cle").get<std::string>(), e.at("debut").get<std::size_t>(),
                           e.at("longueur").get<std::size_t>(), e.at("texte").get<std::string>()});
  return m;
}

}  // namespace

Reponse etatCoffre(Contexte& ctx, const Appel&) {
  {
    std::lock_guard lock(ctx.session.verrou);
    if (ctx.session.coffre) return Reponse::resultat("ouvert");
  }
  if (!ctx.dossierCoffre) return Reponse::rejet(Erreur::DisqueInaccessible);
  return Reponse::resultat(depot::fichierCoffreExiste(*ctx.dossierCoffre) ? "verrouille" : "absent");
}

Reponse creerCoffre(Contexte& ctx, const Appel& appel) {
  if (!ctx.dossierCoffre) return Reponse::rejet(Erreur::DisqueInaccessible);
  const fs::path& dossier = *ctx.dossierCoffre;
  std::lock_guard lock(ctx.session.verrou);
  if (depot::fichierCoffreExiste(dossier)) return Reponse::rejet(Erreur::CoffreDejaPresent);

  auto acces = creerAcces(texte(appel, "motDePasse"));
  if (!acces) return Reponse::rejet(acces.erreur());
  NouveauxAcces& a = acces.valeur();
  auto octets = construireFichier(a.derivation, a.motDePasse, a.secours, a.cle, json::object());
  if (!octets) return Reponse::rejet(octets.erreur());
  if (auto ecrit = depot::ecrireNouveauFichierCoffre(dossier, octets.valeur()); !ecrit)
    return Reponse::rejet(ecrit.erreur().versCode());

  stocker(ctx.session, {a.derivation, std::move(a.motDePasse), std::move(a.secours), std::move(a.cle)});
  ctx.session.coffre->gardee.garder("{}");
  return Reponse::resultat({{"codeSecours", a.codeSecours}});
}

Reponse ouvrirCoffre(Contexte& ctx, const Appel& appel) {
  if (!ctx.dossierCoffre) return Reponse::rejet(Erreur::DisqueInaccessible);
  const fs::path& dossier = *ctx.dossierCoffre;
  std::lock_guard lock(ctx.session.verrou);
  auto octets = depot::lireFichierCoffre(dossier);
  if (!octets) return Reponse::rejet(octets.erreur());
  auto fichier = format::lireFichierEnPlace(octets.valeur());
  if (!fichier) return Reponse::rejet(fichier.erreur());
  Fichier& f = fichier.valeur().fichier;
  // The password rule is not applied: a wrong short password is just a wrong password.
  const bool jeton = avecJeton(appel);
  auto ouvert =
      ouvrirFichierEnTexte(fichier.valeur(), Acces::MotDePasse, octetsDe(texte(appel, "motDePasse")), margesCarte(jeton));
  if (!ouvert) return Reponse::rejet(ouvert.erreur());

  sauvegardeQuotidienne(ctx, dossier);
  stocker(ctx.session, {f.derivation, std::move(f.motDePasse), std::move(f.secours), std::move(ouvert.valeur().cle)});
  return carteLue(*ctx.session.coffre, std::move(ouvert.valeur().carte), jeton);
}

Reponse ouvrirCoffreParSecours(Contexte& ctx, const Appel& appel) {
  if (!ctx.dossierCoffre) return Reponse::rejet(Erreur::DisqueInaccessible);
  const fs::path& dossier = *ctx.dossierCoffre;
  std::lock_guard lock(ctx.session.verrou);
  auto octets = depot::lireFichierCoffre(dossier);
  if (!octets) return Reponse::rejet(octets.erreur());
  const std::string& nouveauMotDePasse = texte(appel, "nouveauMotDePasse");
  if (!motDePasseAcceptable(nouveauMotDePasse)) return Reponse::rejet(Erreur::MotDePasseTropCourt);

  auto fichier = format::lireFichier(octets.valeur());
  if (!fichier) return Reponse::rejet(fichier.erreur());
  Fichier& f = fichier.valeur();
  const TexteSecret code = normaliserCodeSecours(texte(appel, "codeSecours"));
  auto ouvert = ouvrirFichierEnTexte(f, Acces::Secours, octetsDe(code));
  if (!ouvert) return Reponse::rejet(ouvert.erreur());
  CoffreDechiffreEnTexte& d = ouvert.valeur();
  auto motDePasse = scellerCle(d.cle, octetsDe(nouveauMotDePasse), etiquettes::motDePasse, f.derivation);
  if (!motDePasse) return Reponse::rejet(motDePasse.erreur());

  // The copy of the day is still the file sealed under the forgotten password.
  sauvegardeQuotidienne(ctx, dossier);
  if (auto ecrit = ecrire(dossier, resceller(f, motDePasse.valeur(), d)); !ecrit) return Reponse::rejet(ecrit.erreur());
  stocker(ctx.session, {f.derivation, std::move(motDePasse).valeur(), std::move(f.secours), std::move(d.cle)});
  const bool jeton = avecJeton(appel);
  const Marges marges = margesCarte(jeton);
  std::string reponse(marges.avant + d.carte.size() + marges.apres, '\0');
  d.carte.copy(reponse.data() + marges.avant, d.carte.size());
  effacer(d.carte.data(), d.carte.size());
  return carteLue(*ctx.session.coffre, std::move(reponse), jeton);
}

namespace {

// The vault file as this program writes it, read and opened at once: its header from its first
// bytes, then the rest read on this thread while the content is decoded and decrypted on another.
// The map's text when it opens; nothing for any other file, a failed read, or a refusal, which
// the ordinary way then reads and answers as ever.
std::optional<std::string> lireEtOuvrirEnPlace(const fs::path& dossier, CoffreOuvert& coffre, Marges marges) {
  constexpr std::size_t debut = 64 * 1024, fin = 8;
  depot::LectureEnDeuxTemps lecture;
  if (!lecture.commencer(dossier, coffre.tamponFichier, debut, fin)) return std::nullopt;
  auto fichier = format::lireEnteteEnPlace(coffre.tamponFichier, lecture.lus());
  if (!fichier) return std::nullopt;
  static_assert(depot::LectureEnDeuxTemps::echec == lecture_json::abandon);
  std::atomic<std::size_t> lus{lecture.lus()};
  bool entier = false;
  LectureEnCours enCours{lus, static_cast<std::size_t>(fichier->donnees().data() - coffre.tamponFichier.data()),
                         [&] { entier = lecture.finir(lus); }};
  auto carte = ouvrirContenuEnTexte(fichier->fichier.contenu.nonce, fichier->donnees(), coffre.cle, marges, enCours);
  if (!carte) return std::nullopt;
  if (!entier) {  // the file changed as it was read
    effacer(carte.valeur().data(), carte.valeur().size());
    return std::nullopt;
  }
  return std::move(carte).valeur();
}

}  // namespace

Reponse lireCoffre(Contexte& ctx, const Appel& appel) {
  if (!ctx.dossierCoffre) return Reponse::rejet(Erreur::DisqueInaccessible);
  std::lock_guard lock(ctx.session.verrou);
  if (!ctx.session.coffre) return Reponse::rejet(Erreur::CoffreVerrouille);
  CoffreOuvert& coffre = *ctx.session.coffre;
  const bool jeton = avecJeton(appel);
  if (auto carte = lireEtOuvrirEnPlace(*ctx.dossierCoffre, coffre, margesCarte(jeton)))
    return carteLue(coffre, std::move(*carte), jeton);
  // Read into the saves' buffer: the next save rewrites it whole.
  if (auto lu = depot::lireFichierCoffreDans(*ctx.dossierCoffre, coffre.tamponFichier); !lu)
    return Reponse::rejet(lu.erreur());
  auto fichier = format::lireFichierEnPlace(coffre.tamponFichier);
  if (!fichier) return Reponse::rejet(fichier.erreur());
  // A file replaced behind the session's back does not authenticate: "fichier-illisible".
  auto carte = ouvrirContenuEnTexte(fichier.valeur(), coffre.cle, margesCarte(jeton));
  if (!carte) return Reponse::rejet(carte.erreur());
  return carteLue(coffre, std::move(carte).valeur(), jeton);
}

Reponse enregistrerCoffre(Contexte& ctx, const Appel& appel) {
  if (!ctx.dossierCoffre) return Reponse::rejet(Erreur::DisqueInaccessible);
  std::lock_guard lock(ctx.session.verrou);
  if (!ctx.session.coffre) return Reponse::rejet(Erreur::CoffreVerrouille);
  CoffreOuvert& coffre = *ctx.session.coffre;
  auto texte = format::serialiserEntrees(appel.arguments.at("entrees"));
  if (!texte) {
    coffre.gardee.oublier();
    return Reponse::rejet(texte.erreur());
  }
  auto reponse = enregistrerTexte(ctx, coffre, texte.valeur(), avecJeton(appel));
  return reponse ? std::move(*reponse) : Reponse::rejet(Erreur::Interne);
}

std::optional<Reponse> enregistrerTexteCarte(Contexte& ctx, std::string_view texte, bool jeton) {
  // A refusal is the ordinary way's to give: it looks at the call before the vault.
  if (!ctx.dossierCoffre) return std::nullopt;
  std::lock_guard lock(ctx.session.verrou);
  if (!ctx.session.coffre) return std::nullopt;
  return enregistrerTexte(ctx, *ctx.session.coffre, texte, jeton);
}

Reponse modifierCoffre(Contexte& ctx, const Appel& appel) {
  if (!ctx.dossierCoffre) return Reponse::rejet(Erreur::DisqueInaccessible);
  std::lock_guard lock(ctx.session.verrou);
  if (!ctx.session.coffre) return Reponse::rejet(Erreur::CoffreVerrouille);
  CoffreOuvert& coffre = *ctx.session.coffre;
  const std::string& jeton = coffre.gardee.jeton();
  if (jeton.empty() || texte(appel, "base") != jeton) return Reponse::rejet(Erreur::BasePerimee);
  auto carte = coffre.gardee.appliquer(lireModification(appel.arguments));
  if (!carte) return Reponse::rejet(carte.erreur());
  // The kept map is canonical and appliquer writes the changes as the canonical form does: the
  // same file as a whole save of the same map, without checking the whole map again.
  // Until the file is written, the kept map stays the base: a refused save may be sent again.
  if (auto scelle = construireFichierDeCarteConstruite(coffre, carte.valeur()); !scelle)
    return Reponse::rejet(scelle.erreur());
  if (auto ecrit = depot::ecrireFichierCoffre(*ctx.dossierCoffre, coffre.tamponFichier); !ecrit)
    return Reponse::rejet(ecrit.erreur().versCode());
  coffre.gardee.adopter();
  return Reponse::resultat({{"jeton", coffre.gardee.jeton()}});
}

Reponse changerMotDePasse(Contexte& ctx, const Appel& appel) {
  if (!ctx.dossierCoffre) return Reponse::rejet(Erreur::DisqueInaccessible);
  const fs::path& dossier = *ctx.dossierCoffre;
  std::lock_guard lock(ctx.session.verrou);
  if (!ctx.session.coffre) return Reponse::rejet(Erreur::CoffreVerrouille);
  auto octets = depot::lireFichierCoffre(dossier);
  if (!octets) return Reponse::rejet(octets.erreur());
  const std::string& nouveauMotDePasse = texte(appel, "nouveauMotDePasse");
  if (!motDePasseAcceptable(nouveauMotDePasse)) return Reponse::rejet(Erreur::MotDePasseTropCourt);

  auto fichier = format::lireFichier(octets.valeur());
  if (!fichier) return Reponse::rejet(fichier.erreur());
  Fichier& f = fichier.valeur();
  auto ouvert = ouvrirFichierEnTexte(f, Acces::MotDePasse, octetsDe(texte(appel, "ancienMotDePasse")));
  if (!ouvert) return Reponse::rejet(ouvert.erreur());
  CoffreDechiffreEnTexte& d = ouvert.valeur();
  auto motDePasse = scellerCle(d.cle, octetsDe(nouveauMotDePasse), etiquettes::motDePasse, f.derivation);
  if (!motDePasse) return Reponse::rejet(motDePasse.erreur());

  // The map written is the one on disk: the interface saves its pending changes before calling.
  if (auto ecrit = ecrire(dossier, resceller(f, motDePasse.valeur(), d)); !ecrit) return Reponse::rejet(ecrit.erreur());
  stocker(ctx.session, {f.derivation, std::move(motDePasse).valeur(), std::move(f.secours), std::move(d.cle)});
  return Reponse::resultat(nullptr);
}

}  // namespace orvel::commandes
