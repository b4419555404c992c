/*
 * These tests drive the vault export and install commands through a test bench that takes dialog
 * answers ahead of time and keeps a journal of the dialogs shown. Each `repondre` sets the answer
 * before `appeler` runs a command, and `rejet` pulls out the rejection code. The cases cover a
 * missing vault, an existing vault, cancellation, unreadable folders, bad formats, unknown
 * versions, invalid UTF-8 and the size limit. Two benches stand for two computers to show a round
 * trip. The last test blocks a dialog on another thread to check that the session lock stays held
 * while the dialog is open.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <condition_variable>
#include <future>
#include <mutex>

#include "depot/transfert.hpp"
#include "documents_banc.hpp"

namespace orvel {
namespace {

namespace fs = std::filesystem;
using test::BancDialogues;
using test::ecrireOctets;
using test::lireOctets;
using test::rejet;

// A file of `taille` bytes that takes no room on disk: zeros, which read as valid UTF-8.
void fichierCreux(const fs::path& chemin, off_t taille) {
  // Mode 0600 keeps the file private, and O_TRUNC lets a rerun start again from zero length.
  const int fd = ::open(chemin.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  // Extending with ftruncate leaves a hole, so the size-limit cases write no real data.
  ASSERT_EQ(::ftruncate(fd, taille), 0);
  ::close(fd);
}

TEST(ExporterCoffre, CopieLeFichierDuCoffreOuOuVeutSansToucherAuDernierExport) {
  BancDialogues b;
  // With no vault file, the export is rejected before any dialog opens.
  EXPECT_EQ(rejet(b.appeler("exporter_coffre")), "coffre-absent");
  EXPECT_TRUE(b.journal().empty()) << "no dialog without a vault file";

  fs::create_directories(b.dossierCoffre);
  const std::string coffre = test::fichierCoffreDeTest("mot-de-passe", {{"a", "b"}});
  ecrireOctets(b.dossierCoffre / "coffre.orvel", coffre);
  // Locked or open makes no difference: the file on disk is copied.
  const fs::path cible = b.d.chemin() / "clé USB" / "mes-donnees-orvel.orvel";
  fs::create_directories(cible.parent_path());
  b.repondre(cible.string());
  EXPECT_EQ(b.appeler("exporter_coffre").valeur, true);
  EXPECT_EQ(lireOctets(cible), coffre);
  // Exporting the vault leaves `dernierExport.chemin` unset.
  EXPECT_FALSE(b.banc.dernierExport.chemin);
  const auto journal = b.journal();
  ASSERT_EQ(journal.size(), 1u);
  EXPECT_EQ(journal[0]["type"], "enregistrer");
  EXPECT_EQ(journal[0]["nomPropose"], "mes-donnees-orvel.orvel");
  // A null filter lets the save dialog accept any file type.
  EXPECT_EQ(journal[0]["filtre"], nullptr);

  // An empty answer acts as a cancelled dialog: the result is false, not a rejection.
  b.repondre("");
  EXPECT_EQ(b.appeler("exporter_coffre").valeur, false);
  b.repondre((b.d.chemin() / "absent" / "x.orvel").string());
  // A target inside a folder that does not exist gives disque-inaccessible.
  EXPECT_EQ(rejet(b.appeler("exporter_coffre")), "disque-inaccessible");
}

TEST(InstallerCoffre, NeRemplaceJamaisUnCoffreEtNeMontreAlorsAucunDialogue) {
  BancDialogues b;
  fs::create_directories(b.dossierCoffre);
  ecrireOctets(b.dossierCoffre / "coffre.orvel", "le coffre de cet ordinateur");
  const fs::path transfert = b.d.chemin() / "t.orvel";
  ecrireOctets(transfert, test::fichierCoffreDeTest("mot-de-passe", json::object()));
  b.repondre(transfert.string());
  // The existing vault is checked before any dialog opens, so the journal stays empty and the
  // vault bytes stay the same.
  EXPECT_EQ(rejet(b.appeler("installer_coffre")), "coffre-deja-present");
  EXPECT_TRUE(b.journal().empty());
  EXPECT_EQ(lireOctets(b.dossierCoffre / "coffre.orvel"), "le coffre de cet ordinateur");
}

TEST(InstallerCoffre, RefuseCeQuiNEstPasUnFichierDeTransfertSansRienEcrire) {
  BancDialogues b;
  const fs::path dossier = b.d.chemin();
  // This file has the exchange format rather than the vault format, so it reads as illisible.
  ecrireOctets(dossier / "paquet.orvel", R"({"format":"orvel-echange","version":1,"elements":[]})");
  ecrireOctets(dossier / "v2.orvel", R"({"format":"orvel-coffre","version":2})");
  // Byte 0xE9 alone is not valid UTF-8.
  ecrireOctets(dossier / "latin1.orvel", "{\"format\":\"orvel-coffre\xE9\"}");
  // At exactly the limit the file passes the size check, then fails to parse because it holds only
  // zeros; one byte more is too large.
  fichierCreux(dossier / "limite.orvel", depot::tailleMaximaleTransfertOctets);
  fichierCreux(dossier / "trop.orvel", depot::tailleMaximaleTransfertOctets + 1);
  const struct {
    std::string reponse;
    const char* code;
  } cas[] = {
      {"<non-chemin>", "disque-inaccessible"},
      {(dossier / "absent.orvel").string(), "disque-inaccessible"},
      {dossier.string(), "disque-inaccessible"},  // a folder
      {(dossier / "paquet.orvel").string(), "fichier-illisible"},
      {(dossier / "v2.orvel").string(), "version-inconnue"},
      {(dossier / "latin1.orvel").string(), "fichier-illisible"},
      {(dossier / "limite.orvel").string(), "fichier-illisible"},  // passes the size check
      {(dossier / "trop.orvel").string(), "fichier-trop-volumineux"},
      {"/dev/zero", "fichier-trop-volumineux"},  // endless: read no further than the limit
  };
  // Every case uses the same bench, and none writes anything, so the vault folder is still absent
  // afterwards.
  for (const auto& c : cas) {
    b.repondre(c.reponse);
    EXPECT_EQ(rejet(b.appeler("installer_coffre")), c.code) << c.reponse;
  }
  b.repondre("");
  EXPECT_EQ(b.appeler("installer_coffre").valeur, false);
  EXPECT_FALSE(fs::exists(b.dossierCoffre));
  const auto journal = b.journal();
  ASSERT_FALSE(journal.empty());
  EXPECT_EQ(journal[0]["type"], "ouvrir");
  // The open dialog is filtered on .orvel and has no starting folder.
  EXPECT_EQ(journal[0]["filtre"], json({{"nom", "Fichier de transfert ORVEL"}, {"extensions", {"orvel"}}}));
  EXPECT_EQ(journal[0]["dossier"], nullptr);
}

// The real derivation, as on a teacher's computer: written on one, installed on another.
TEST(Transfert, SOuvreAilleursAvecLeMemeMotDePasseEtLeMemeCodeDeSecours) {
  // Two benches with separate folders stand for two computers.
  BancDialogues ancien, nouveau;
  Reponse cree = ancien.appeler("creer_coffre", {{"motDePasse", "mot de passe"}});
  ASSERT_EQ(cree.nature, Reponse::Nature::Resultat);
  const std::string code = cree.valeur["codeSecours"];
  ASSERT_EQ(ancien.appeler("enregistrer_coffre", {{"entrees", {{"orvel.identite", "Élodie"}}}}).nature,
            Reponse::Nature::Resultat);
  const fs::path transfert = ancien.d.chemin() / "mes-donnees-orvel.orvel";
  ancien.repondre(transfert.string());
  ASSERT_EQ(ancien.appeler("exporter_coffre").valeur, true);

  EXPECT_EQ(nouveau.appeler("etat_coffre").valeur, "absent");
  nouveau.repondre(transfert.string());
  ASSERT_EQ(nouveau.appeler("installer_coffre").valeur, true);
  EXPECT_EQ(nouveau.appeler("etat_coffre").valeur, "verrouille");
  // Installing copies the transfer file byte for byte.
  EXPECT_EQ(lireOctets(nouveau.dossierCoffre / "coffre.orvel"), lireOctets(transfert));
  EXPECT_EQ(nouveau.appeler("ouvrir_coffre", {{"motDePasse", "mot de passe"}}).valeur,
            json({{"orvel.identite", "Élodie"}}));
  // The recovery code from the first computer still opens the vault after the transfer.
  EXPECT_EQ(nouveau.appeler("ouvrir_coffre_par_secours", {{"codeSecours", code}, {"nouveauMotDePasse", "autre mot"}}).valeur,
            json({{"orvel.identite", "Élodie"}}));
}

// Dialogs that wait until the test lets them answer.
class DialoguesRetenus : public Dialogues {
 public:
  // The dialog reports that it is shown, then blocks until `relacher`; its empty choice acts as a
  // cancel.
  ChoixFichier demander(const DemandeDialogue&) override {
    std::unique_lock lock(verrou_);
    montre_ = true;
    changement_.notify_all();
    // The predicate covers spurious wakeups and a `relacher` that happens before the wait.
    changement_.wait(lock, [this] { return relache_; });
    return {};
  }
  void attendreAffichage() {
    std::unique_lock lock(verrou_);
    changement_.wait(lock, [this] { return montre_; });
  }
  void relacher() {
    std::lock_guard lock(verrou_);
    relache_ = true;
    changement_.notify_all();
  }

 private:
  std::mutex verrou_;
  std::condition_variable changement_;
  // Both flags are read and written only while holding `verrou_`.
  bool montre_ = false, relache_ = false;
};

TEST(Transfert, LeVerrouDuCoffreResteTenuPendantLeDialogue) {
  for (const char* commande : {"installer_coffre", "exporter_coffre"}) {
    test::DossierTemporaire d;
    test::Banc banc(d.chemin());
    // Export needs a vault file, or it would be rejected before any dialog.
    if (std::string(commande) == "exporter_coffre") ecrireOctets(d.chemin() / "coffre.orvel", "v");
    DialoguesRetenus dialogues;
    // The context is built by hand so the blocking dialogs can take the place of the bench's own.
    Contexte ctx{banc.session, banc.dernierExport, dialogues, banc.ouvreur, banc.horloge, banc.fenetre, d.chemin()};
    auto appel = std::async(std::launch::async, [&] { return executer(ctx, commande, nullptr, nullptr); });
    dialogues.attendreAffichage();
    // The test thread fails to take the lock because the command thread holds it during the
    // dialog.
    EXPECT_FALSE(banc.session.verrou.try_lock()) << commande;
    dialogues.relacher();
    EXPECT_EQ(appel.get().valeur, false);
    // This try_lock takes the lock, so it must be unlocked before the next loop.
    EXPECT_TRUE(banc.session.verrou.try_lock()) << commande;
    banc.session.verrou.unlock();
  }
}

}  // namespace
}  // namespace orvel
