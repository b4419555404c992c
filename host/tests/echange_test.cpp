/*
 * Tests exchange files. Text is protected with a password into a vault-format file, decrypted,
 * saved through a dialog, and a chosen exchange file is opened within a size limit. The command
 * tests go through BancDialogues, queueing dialog answers and reading its journal to see which
 * dialogs opened. One test calls echange directly from four threads and watches peak resident
 * memory to show that key derivations do not overlap.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>
#include <vector>

#include "coffre/format.hpp"
#include "echange/protection.hpp"
#include "documents_banc.hpp"

namespace orvel {
namespace {

namespace fs = std::filesystem;
using test::BancDialogues;
using test::ecrireOctets;
using test::lireOctets;
using test::rejet;

// Text with accents, non-BMP characters, escaped quotes and a newline, so a round trip must return
// it byte for byte.
const std::string paquet = R"({"format":"orvel-echange","version":1,"auteur":"Élodie Ñúñez ✓ 𝄞","note":"«guillemets» \"échappés\"\n"})";

// The process's peak resident size in KiB, since the last reset.
long picResidentKio() {
  // VmHWM is the peak resident size. stol skips the spaces after the label and stops at the unit;
  // the result is -1 if the line is missing.
  std::ifstream statut("/proc/self/status");
  for (std::string ligne; std::getline(statut, ligne);)
    if (ligne.starts_with("VmHWM:")) return std::stol(ligne.substr(6));
  return -1;
}

// Several protected files opened at once derive one after the other: the peak memory is that of
// one derivation (64 MiB with the written parameters), never four.
TEST(ProtectionEchange, UneSeuleDerivationALaFois) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer keeps freed memory resident: the peak says nothing here";
#endif
  // Protected before the reset, so this derivation is not counted in the peak.
  auto protege = echange::protegerTexte(paquet, "secret partagé");
  ASSERT_TRUE(protege.ok());
  // Writing 5 to clear_refs resets the peak, so the measure covers only the four decryptions;
  // where the write fails, the test is skipped.
  std::ofstream remiseAZero("/proc/self/clear_refs");
  if (!(remiseAZero << "5" << std::flush)) GTEST_SKIP() << "peak memory cannot be reset here";
  const long avant = picResidentKio();
  std::vector<std::thread> fils;
  std::atomic<int> lus = 0;
  for (int i = 0; i < 4; ++i)
    fils.emplace_back([&] { lus += echange::dechiffrerTexte(protege.valeur(), "secret partagé").ok(); });
  for (auto& f : fils) f.join();
  EXPECT_EQ(lus, 4);
  // The bound is 2 × 65536 KiB = 128 MiB. That allows one 64 MiB derivation with room to spare,
  // while four at once would need about 256 MiB.
  EXPECT_LT(picResidentKio() - avant, 2 * 65536) << "more than one derivation at a time";
}

// Protection pays the real derivation, twice: these tests keep to a few calls.
TEST(ProtectionEchange, AllerRetourEtMotsDePasseRefuses) {
  BancDialogues b;
  Reponse premier = b.appeler("proteger_texte_echange", {{"texte", paquet}, {"motDePasse", "secret partagé"}});
  Reponse second = b.appeler("proteger_texte_echange", {{"texte", paquet}, {"motDePasse", "secret partagé"}});
  ASSERT_EQ(premier.nature, Reponse::Nature::Resultat) << premier.valeur;
  ASSERT_EQ(second.nature, Reponse::Nature::Resultat);
  // Two protections of the same text with the same password must give different files.
  EXPECT_NE(premier.valeur, second.valeur);
  const std::string protege = premier.valeur;
  auto fichier = coffre::format::lireFichier(protege);
  ASSERT_TRUE(fichier.ok()) << "a file of the vault format";
  // Written with the real parameters, not the light ones used for the test vault files.
  EXPECT_EQ(fichier.valeur().derivation, coffre::parametresEcrits);
  EXPECT_EQ(protege.find("Élodie"), std::string::npos);

  EXPECT_EQ(b.appeler("dechiffrer_fichier_echange", {{"fichier", protege}, {"motDePasse", "secret partagé"}}).valeur,
            paquet);
  const struct {
    const char* motDePasse;
    const char* code;
  } cas[] = {{"secret partage", "acces-refuse"}, {"court", "acces-refuse"}, {"", "acces-refuse"}};
  // A near-miss, a short and an empty password all get the same acces-refuse, so decryption says
  // nothing about password length.
  for (const auto& c : cas)
    EXPECT_EQ(rejet(b.appeler("dechiffrer_fichier_echange", {{"fichier", protege}, {"motDePasse", c.motDePasse}})), c.code)
        << c.motDePasse;

  // Protection does check length: seven accented characters are refused as too short.
  EXPECT_EQ(rejet(b.appeler("proteger_texte_echange", {{"texte", paquet}, {"motDePasse", "éèàùçôî"}})),
            "mot-de-passe-trop-court");
  // A short password is refused before the dialog.
  b.repondre((b.d.chemin() / "jamais.orvel").string());
  EXPECT_EQ(rejet(b.appeler("enregistrer_fichier_protege",
                            {{"nomPropose", "x.orvel"}, {"texte", paquet}, {"motDePasse", "1234567"}})),
            "mot-de-passe-trop-court");
  EXPECT_TRUE(b.journal().empty());
}

TEST(ProtectionEchange, CeQuiNEstPasUnTexteProtegeEstIllisible) {
  BancDialogues b;
  // A real vault file built with the light derivation and the very password used below; it must
  // still be refused as an exchange file.
  const std::string coffreSansContenu = test::fichierCoffreDeTest("mot-de-passe", {{"orvel.identite", "x"}});
  const struct {
    std::string fichier;
    const char* code;
  } cas[] = {
      {paquet, "fichier-illisible"},
      {"", "fichier-illisible"},
      {"pas du json", "fichier-illisible"},
      {R"({"format":"orvel-coffre","version":2})", "version-inconnue"},
      {coffreSansContenu, "fichier-illisible"},  // the right password, but a vault
  };
  for (const auto& c : cas)
    EXPECT_EQ(rejet(b.appeler("dechiffrer_fichier_echange", {{"fichier", c.fichier}, {"motDePasse", "mot-de-passe"}})),
              c.code)
        << c.fichier.substr(0, 40);
}

TEST(EnregistrerFichierProtege, EcritOuLUtilisateurChoisitSansToucherAuDernierExport) {
  BancDialogues b;
  const fs::path cible = b.d.chemin() / "évaluations protégées.orvel";
  b.repondre(cible.string());
  Reponse r = b.appeler("enregistrer_fichier_protege",
                        {{"nomPropose", "évaluations%20DN1.orvel"}, {"texte", paquet}, {"motDePasse", "secret partagé"}});
  ASSERT_EQ(r.nature, Reponse::Nature::Resultat) << r.valeur;
  EXPECT_EQ(r.valeur, true);
  // Unlike enregistrer_fichier, this save leaves the last export unset.
  EXPECT_FALSE(b.banc.dernierExport.chemin);
  const auto journal = b.journal();
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0]["nomPropose"], "évaluations%20DN1.orvel") << "taken as given, not decoded";
  EXPECT_EQ(journal[0]["filtre"], nullptr);
  EXPECT_EQ(b.appeler("dechiffrer_fichier_echange", {{"fichier", lireOctets(cible)}, {"motDePasse", "secret partagé"}}).valeur,
            paquet);

  // Cancelling gives false, and a path inside a missing folder gives disque-inaccessible.
  b.repondre("");
  EXPECT_EQ(b.appeler("enregistrer_fichier_protege", {{"nomPropose", "a"}, {"texte", "t"}, {"motDePasse", "secret partagé"}}).valeur,
            false);
  b.repondre((b.d.chemin() / "absent" / "x.orvel").string());
  EXPECT_EQ(rejet(b.appeler("enregistrer_fichier_protege", {{"nomPropose", "a"}, {"texte", "t"}, {"motDePasse", "secret partagé"}})),
            "disque-inaccessible");
}

TEST(OuvrirFichierEchange, LitLeTexteChoisiJusquAVingtMio) {
  BancDialogues b;
  const fs::path dossier = b.d.chemin();
  // 20 MiB, that is 20 × 1 048 576 bytes: a file of exactly this size is read, and one byte more
  // is refused.
  constexpr off_t limite = 20'971'520;
  ecrireOctets(dossier / "paquet.orvel", paquet);
  ecrireOctets(dossier / "latin1.orvel", "{\"auteur\":\"\xC9lodie\"}");
  for (const auto& [nom, taille] : {std::pair{"limite.orvel", limite}, std::pair{"trop.orvel", limite + 1}}) {
    // ftruncate gives the two large files their size without writing any data.
    const int fd = ::open((dossier / nom).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_EQ(::ftruncate(fd, taille), 0);
    ::close(fd);
  }
  b.repondre((dossier / "paquet.orvel").string());
  EXPECT_EQ(b.appeler("ouvrir_fichier_echange").valeur, paquet);
  b.repondre((dossier / "limite.orvel").string());
  Reponse r = b.appeler("ouvrir_fichier_echange");
  ASSERT_EQ(r.nature, Reponse::Nature::Resultat);
  EXPECT_EQ(r.valeur.get_ref<const std::string&>().size(), static_cast<std::size_t>(limite));

  const struct {
    std::string reponse;
    const char* code;
  } cas[] = {
      {(dossier / "trop.orvel").string(), "fichier-trop-volumineux"},
      {"/dev/zero", "fichier-trop-volumineux"},
      {(dossier / "latin1.orvel").string(), "fichier-illisible"},
      {(dossier / "absent.orvel").string(), "disque-inaccessible"},
      {"<non-chemin>", "disque-inaccessible"},
  };
  for (const auto& c : cas) {
    b.repondre(c.reponse);
    EXPECT_EQ(rejet(b.appeler("ouvrir_fichier_echange")), c.code) << c.reponse;
  }
  b.repondre("");
  EXPECT_EQ(b.appeler("ouvrir_fichier_echange").valeur, nullptr);

  const auto journal = b.journal();
  // Eight dialogs: paquet, limite, the five refused cases and the cancel.
  ASSERT_EQ(journal.size(), 8u);
  // The open dialog proposes no name and no folder, and filters on the orvel extension.
  EXPECT_EQ(journal[0], json({{"type", "ouvrir"},
                              {"nomPropose", nullptr},
                              {"filtre", {{"nom", "Fichier d'échange ORVEL"}, {"extensions", {"orvel"}}}},
                              {"dossier", nullptr}}));
}

}  // namespace
}  // namespace orvel
