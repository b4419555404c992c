// The vault commands. Each holds the session's lock for its whole run (etat_coffre only to look),
// so two vault commands never interleave their file operations.
#include <filesystem>
#include <iostream>

#include "commandes/coffre/coffre.hpp"

#include "coffre/fichier_scelle.hpp"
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
  auto ouvert = ouvrirFichierEnTexte(fichier.valeur(), Acces::MotDePasse, octetsDe(texte(appel, "motDePasse")));
  if (!ouvert) return Reponse::rejet(ouvert.erreur());

  sauvegardeQuotidienne(ctx, dossier);
  stocker(ctx.session, {f.derivation, std::move(f.motDePasse), std::move(f.secours), std::move(ouvert.valeur().cle)});
  return Reponse::resultatJson(std::move(ouvert.valeur().carte));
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
  return Reponse::resultatJson(std::move(d.carte));
}

Reponse lireCoffre(Contexte& ctx, const Appel&) {
  if (!ctx.dossierCoffre) return Reponse::rejet(Erreur::DisqueInaccessible);
  std::lock_guard lock(ctx.session.verrou);
  if (!ctx.session.coffre) return Reponse::rejet(Erreur::CoffreVerrouille);
  auto octets = depot::lireFichierCoffre(*ctx.dossierCoffre);
  if (!octets) return Reponse::rejet(octets.erreur());
  auto fichier = format::lireFichierEnPlace(octets.valeur());
  if (!fichier) return Reponse::rejet(fichier.erreur());
  // A file replaced behind the session's back does not authenticate: "fichier-illisible".
  const format::FichierEnPlace& f = fichier.valeur();
  auto carte = ouvrirContenuEnTexte(f.fichier.contenu.nonce, f.donnees(), ctx.session.coffre->cle);
  if (!carte) return Reponse::rejet(carte.erreur());
  return Reponse::resultatJson(std::move(carte).valeur());
}

Reponse enregistrerCoffre(Contexte& ctx, const Appel& appel) {
  if (!ctx.dossierCoffre) return Reponse::rejet(Erreur::DisqueInaccessible);
  std::lock_guard lock(ctx.session.verrou);
  if (!ctx.session.coffre) return Reponse::rejet(Erreur::CoffreVerrouille);
  if (auto ecrit = ecrire(*ctx.dossierCoffre, construireFichier(*ctx.session.coffre, appel.arguments.at("entrees"))); !ecrit)
    return Reponse::rejet(ecrit.erreur());
  return Reponse::resultat(nullptr);
}

namespace {

// Writes the file just built in the open vault's buffer.
Reponse ecrireTampon(Contexte& ctx, const Resultat<void>& construit) {
  if (!construit) return Reponse::rejet(construit.erreur());
  if (auto ecrit = depot::ecrireFichierCoffre(*ctx.dossierCoffre, ctx.session.coffre->tamponFichier); !ecrit)
    return Reponse::rejet(ecrit.erreur().versCode());
  return Reponse::resultat(nullptr);
}

}  // namespace

Reponse enregistrerCarte(Contexte& ctx, format::CarteCanonique carte) {
  if (!ctx.dossierCoffre) return Reponse::rejet(Erreur::DisqueInaccessible);
  std::lock_guard lock(ctx.session.verrou);
  if (!ctx.session.coffre) return Reponse::rejet(Erreur::CoffreVerrouille);
  return ecrireTampon(ctx, construireFichierDans(*ctx.session.coffre, carte));
}

std::optional<Reponse> enregistrerTexteCarte(Contexte& ctx, std::string_view texte) {
  // A refusal is the ordinary way's to give: it looks at the call before the vault.
  if (!ctx.dossierCoffre) return std::nullopt;
  std::lock_guard lock(ctx.session.verrou);
  if (!ctx.session.coffre) return std::nullopt;
  auto construit = construireFichierSiCanonique(*ctx.session.coffre, texte);
  if (!construit) return std::nullopt;
  return ecrireTampon(ctx, *construit);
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
