/*
 * Checks for and installs updates. The configured key and current version are parsed, then the
 * manifest is downloaded and parsed. Only a strictly newer version with a package for this
 * platform, carrying our key's id, becomes an offer. verifier turns that search into a status and
 * lets no std::exception out. installer runs the same search again, downloads the package under
 * its size limit and verifies its signature before replacing the executable.
 */
#include "mise_a_jour/mise_a_jour.hpp"

#include <cstdlib>

#include "configuration_mise_a_jour.hpp"
#include "mise_a_jour/executable.hpp"
#include "mise_a_jour/manifeste.hpp"
#include "mise_a_jour/minisign.hpp"
#include "version.hpp"

namespace orvel::mise_a_jour {

namespace {

// A newer version than ours, with a package for this platform signed by our key.
struct Offre {
  Manifeste manifeste;
  Paquet paquet;
  minisign::Signature signature;
  minisign::ClePublique cle;
};

// Nothing without a reason when the manifest offers nothing newer.
Resultat<std::optional<Offre>, std::string> chercherOffre(const Configuration& c) {
  auto cle = minisign::lireClePublique(c.clePublique);
  if (!cle) return "clé de mise à jour : " + cle.erreur();
  const auto courante = lireVersion(c.versionCourante);
  if (!courante) return std::string("version courante illisible");
  auto texte = telecharger(c.adresseManifeste, tailleMaximaleManifesteOctets, c.reseau);
  if (!texte) return texte.erreur();
  auto manifeste = lireManifeste(std::string_view(reinterpret_cast<const char*>(texte.valeur().data()),
                                                  texte.valeur().size()));
  if (!manifeste) return manifeste.erreur();
  // lireManifeste has already accepted this version, so lireVersion yields a value here. Versions
  // compare by their three numbers in order, so 0.10.0 is newer than 0.9.9, and an equal version
  // is no offer.
  if (*lireVersion(manifeste.valeur().version) <= *courante) return std::optional<Offre>();
  const auto paquet = manifeste.valeur().plateformes.find(std::string(plateformeCourante()));
  // A release that leaves this platform out has nothing to offer here.
  if (paquet == manifeste.valeur().plateformes.end()) return std::optional<Offre>();
  auto signature = minisign::lireSignature(paquet->second.signature);
  if (!signature) return signature.erreur();
  // Only the key id is compared here; the signature itself is checked in installer once the
  // package has been downloaded.
  if (signature.valeur().identifiantCle != cle.valeur().identifiant)
    return std::string("paquet signé par une autre clé");
  return std::optional<Offre>(Offre{std::move(manifeste).valeur(), paquet->second,
                                    std::move(signature).valeur(), cle.valeur()});
}

}  // namespace

Configuration configurationCompilee() {
  Configuration c;
  c.adresseManifeste = compilee::adresseManifeste;
  c.clePublique = compilee::clePublique;
  c.versionCourante = version;
  c.pageVersions = compilee::pageVersions;
#ifdef ORVEL_MISE_A_JOUR_ESSAI
  // Test build only: the end-to-end test's loopback server, its key and its certificate.
  const auto variable = [](const char* nom) {
    const char* v = std::getenv(nom);
    return std::string(v ? v : "");
  };
  c.adresseManifeste = variable("ORVEL_ESSAI_MANIFESTE");
  c.clePublique = variable("ORVEL_ESSAI_CLE");
  // An unset or empty variable leaves c.reseau.autorite as it was.
  if (const auto autorite = variable("ORVEL_ESSAI_AUTORITE"); !autorite.empty()) c.reseau.autorite = autorite;
#endif
  return c;
}

Verification verifier(const Configuration& configuration) {
  Verification v;
  try {
    auto offre = chercherOffre(configuration);
    if (!offre) {
      v.raison = offre.erreur();
    } else if (!offre.valeur()) {
      v.issue = Verification::Issue::AJour;
    } else {
      v.issue = Verification::Issue::Disponible;
      v.version = offre.valeur()->manifeste.version;
      v.notes = offre.valeur()->manifeste.notes;
    }
  } catch (const std::exception& e) {
    // v is reset before the reason is set, so its issue is the default one, as when chercherOffre
    // returns an error.
    v = {};
    v.raison = e.what();
  }
  return v;
}

Resultat<void, std::string> installer(const Configuration& configuration, const std::filesystem::path& executable) {
  // The manifest is fetched and checked again rather than reusing an earlier verifier result.
  auto offre = chercherOffre(configuration);
  if (!offre) return offre.erreur();
  if (!offre.valeur()) return std::string("aucune version plus récente");
  const Offre& o = *offre.valeur();
  auto octets = telecharger(o.paquet.adresse, configuration.tailleMaximalePaquetOctets, configuration.reseau);
  if (!octets) return octets.erreur();
  if (auto signe = minisign::verifier(octets.valeur(), o.signature, o.cle); !signe) return signe.erreur();
  return remplacerExecutable(executable, octets.valeur());
}

}  // namespace orvel::mise_a_jour
