// Files written by a second implementation of the format (Python, its own Argon2id and HChaCha20,
// see donnees/coffre/independant.py) open with the host, and files of the host open with it.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "coffre_outils.hpp"

namespace orvel {
namespace {

namespace fs = std::filesystem;
using test::appeler;
using test::Banc;
using test::codeDe;
using test::DossierTemporaire;

const fs::path script = fs::path(ORVEL_TESTS_DIR) / "donnees" / "coffre" / "independant.py";

// Runs the script with a JSON request on its standard input; its standard output, or nothing.
std::optional<std::string> independant(const DossierTemporaire& d, const std::string& action,
                                       const fs::path& fichier, const json& demande) {
  const fs::path entree = d.chemin() / "demande.json", sortie = d.chemin() / "sortie.json";
  std::ofstream(entree) << demande.dump();
  // Debian's own interpreter, with Debian's python3-cryptography.
  const std::string commande = "/usr/bin/python3 '" + script.string() + "' " + action + " '" + fichier.string() +
                               "' < '" + entree.string() + "' > '" + sortie.string() + "'";
  if (std::system(commande.c_str()) != 0) return std::nullopt;
  std::stringstream texte;
  texte << std::ifstream(sortie).rdbuf();
  return texte.str();
}

TEST(ImplementationIndependante, LesFichiersPassentDansLesDeuxSens) {
  const json carte = {{"dnmade.fiches", "[{\"titre\":\"Maquette « étape 2 »\",\"note\":\"\\n\"}]"},
                      {"orvel.identite", "{\"nom\":\"Zoé\"}"}, {"a\tb", "\u0001\u00e9\U0001F600"}};
  const json autre = {{"orvel.exemple", "1"}};
  for (const coffre::ParametresDerivation p : {coffre::ParametresDerivation{64, 2, 1}, coffre::ParametresDerivation{64, 2, 2}}) {
    SCOPED_TRACE("parallélisme " + std::to_string(p.parallelisme));
    DossierTemporaire d;
    const fs::path dossier = d.chemin() / "fr.orvel.app";
    const fs::path fichier = dossier / "coffre.orvel";
    fs::create_directories(dossier);
    ASSERT_TRUE(independant(d, "ecrire", fichier,
                            {{"motDePasse", "mot de passe é"}, {"codeSecours", "ABCDEFGHJKMNPQRSTVWX"}, {"entrees", carte},
                             {"memoire_kio", p.memoireKio}, {"iterations", p.iterations}, {"parallelisme", p.parallelisme}}))
        << "le script a échoué";

    Banc banc(dossier);
    EXPECT_EQ(appeler(banc, "ouvrir_coffre", {{"motDePasse", "mot de passe é"}}).valeur, carte);
    Reponse r = appeler(banc, "ouvrir_coffre_par_secours", {{"codeSecours", "abcde-fghjk-mnpqr-stvwx"}, {"nouveauMotDePasse", "nouveau mot"}});
    ASSERT_EQ(r.valeur, carte) << codeDe(r);

    // Rewritten by the host: re-sealed content key under the new password, fresh content nonce.
    auto lu = independant(d, "lire", fichier, {{"acces", "mot_de_passe"}, {"secret", "nouveau mot"}});
    ASSERT_TRUE(lu);
    EXPECT_EQ(json::parse(*lu), carte);
    ASSERT_EQ(appeler(banc, "enregistrer_coffre", {{"entrees", autre}}).nature, Reponse::Nature::Resultat);
    lu = independant(d, "lire", fichier, {{"acces", "secours"}, {"secret", "ABCDEFGHJKMNPQRSTVWX"}});
    ASSERT_TRUE(lu);
    EXPECT_EQ(json::parse(*lu), autre);
  }
}

}  // namespace
}  // namespace orvel
