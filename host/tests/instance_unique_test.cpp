#include <gtest/gtest.h>

#include <glib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <grp.h>
#include <pwd.h>

#include "app/instance_unique.hpp"

namespace orvel {
namespace {

using app::InstanceUnique;

std::string cleUnique() { return "/tmp/dossier-de-test-instance-" + std::to_string(getpid()) + "-" + std::to_string(rand()); }

sockaddr_un adresseDe(const std::string& cle, socklen_t& longueur) {
  char* empreinte = g_compute_checksum_for_string(G_CHECKSUM_SHA256, cle.c_str(), -1);
  const std::string nom = std::string("fr.orvel.app/") + empreinte;
  g_free(empreinte);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::memcpy(a.sun_path + 1, nom.data(), nom.size());
  longueur = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + nom.size());
  return a;
}

// Runs the main loop until `fait` or about a second has passed.
void tourner(const bool& fait) {
  for (int i = 0; i < 100 && !fait; ++i) {
    while (g_main_context_iteration(nullptr, FALSE)) {}
    if (!fait) g_usleep(10000);
  }
}

TEST(InstanceUnique, UnSecondLancementDuMemeUtilisateurPresenteLePremier) {
  const std::string cle = cleUnique();
  InstanceUnique premiere(cle);
  ASSERT_TRUE(premiere.premiere());
  bool presentee = false;
  premiere.ecouter([&] { presentee = true; });
  InstanceUnique seconde(cle);
  EXPECT_FALSE(seconde.premiere());
  tourner(presentee);
  EXPECT_TRUE(presentee);
  InstanceUnique autreDossier(cle + "-autre");
  EXPECT_TRUE(autreDossier.premiere()) << "another data folder runs side by side";
}

// A user created for the test: removed at the end.
struct AutreUtilisateur {
  std::string nom = "orvel-intrus-" + std::to_string(getpid());
  uid_t uid = 0;
  gid_t gid = 0;
  bool cree = false;
  AutreUtilisateur() {
    if (geteuid() != 0) return;
    if (std::system(("useradd --system --no-create-home --shell /usr/sbin/nologin " + nom + " 2>/dev/null").c_str()) != 0)
      return;
    const passwd* p = getpwnam(nom.c_str());
    if (!p) return;
    uid = p->pw_uid;
    gid = p->pw_gid;
    cree = true;
  }
  ~AutreUtilisateur() {
    if (cree) (void)!std::system(("userdel " + nom + " 2>/dev/null").c_str());
  }
};

// A child dropped to the other user's ids: the same as setpriv --reuid --regid --clear-groups.
// `action` runs with them; the child then waits for the pipe to close.
template <class Action>
pid_t enfantSous(const AutreUtilisateur& u, int& fermer, Action action) {
  int tube[2];
  if (pipe(tube) != 0) return -1;
  int pret[2];
  if (pipe(pret) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(tube[1]);
    close(pret[0]);
    if (setgroups(0, nullptr) != 0 || setresgid(u.gid, u.gid, u.gid) != 0 || setresuid(u.uid, u.uid, u.uid) != 0)
      _exit(2);
    const char r = action() ? 'o' : 'n';
    (void)!write(pret[1], &r, 1);
    char c;
    (void)!read(tube[0], &c, 1);
    _exit(0);
  }
  close(tube[0]);
  close(pret[1]);
  char r = 'n';
  (void)!read(pret[0], &r, 1);
  close(pret[0]);
  fermer = tube[1];
  return r == 'o' ? pid : -1;
}

void attendre(pid_t pid, int fermer) {
  close(fermer);
  int statut = 0;
  waitpid(pid, &statut, 0);
}

// Another local user who takes the name first, listening or not, never stops a launch: it runs
// unguarded and says so; and another user who knocks on a running instance is ignored.
TEST(InstanceUnique, UnAutreUtilisateurNEmpecheNiNeReveilleRien) {
  AutreUtilisateur intrus;
  if (!intrus.cree) GTEST_SKIP() << "créer un second utilisateur demande d'être root (et useradd)";

  for (const bool ecoute : {true, false}) {
    const std::string cle = cleUnique();
    int fermer = -1;
    const pid_t squatteur = enfantSous(intrus, fermer, [&] {
      socklen_t longueur = 0;
      const sockaddr_un a = adresseDe(cle, longueur);
      const int s = socket(AF_UNIX, SOCK_STREAM, 0);
      return s >= 0 && bind(s, reinterpret_cast<const sockaddr*>(&a), longueur) == 0 && (!ecoute || listen(s, 0) == 0);
    });
    ASSERT_GT(squatteur, 0);
    testing::internal::CaptureStderr();
    InstanceUnique lancement(cle);
    const std::string erreurs = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(lancement.premiere()) << (ecoute ? "à l'écoute" : "sans écoute");
    EXPECT_EQ(erreurs.rfind("garde d'instance unique indisponible : ", 0), 0u) << erreurs;
    attendre(squatteur, fermer);
  }

  const std::string cle = cleUnique();
  InstanceUnique courante(cle);
  ASSERT_TRUE(courante.premiere());
  bool presentee = false;
  courante.ecouter([&] { presentee = true; });
  int fermer = -1;
  const pid_t visiteur = enfantSous(intrus, fermer, [&] {
    socklen_t longueur = 0;
    const sockaddr_un a = adresseDe(cle, longueur);
    const int s = socket(AF_UNIX, SOCK_STREAM, 0);
    return s >= 0 && connect(s, reinterpret_cast<const sockaddr*>(&a), longueur) == 0 &&
           write(s, "presenter\n", 10) == 10;
  });
  ASSERT_GT(visiteur, 0);
  bool jamais = false;
  tourner(jamais);  // the knock is accepted and dropped meanwhile
  EXPECT_FALSE(presentee);
  attendre(visiteur, fermer);
}

}  // namespace
}  // namespace orvel
