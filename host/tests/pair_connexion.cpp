/*
 * Exercises the peer connection end to end with two connections in one process. Each connection
 * reports to a Temoin, which records states and received messages under a mutex and wakes the
 * waiting test thread. relier drives the offer/answer handshake up to an open data channel. Tests
 * then check ordered two-way delivery, the low-buffer event, closing, incoming-queue overflow,
 * refused descriptions and STUN address parsing. Tests that need a network path call
 * EN_ESPACE_RESEAU first, so their body runs only inside a separate network namespace.
 */
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "pair/connexion.hpp"
#include "pair/file_entrante.hpp"
#include "pair_espace.hpp"

using namespace orvel::pair;
using namespace std::chrono_literals;

namespace {

// Records what a connection reports, and lets the test wait for it.
class Temoin : public Observateur {
 public:
  // The default capacity of 1 << 30 units is large enough that no test here overflows the queue
  // unless it passes a smaller one.
  explicit Temoin(std::size_t capacite = 1 << 30) : file(capacite) {}

  void rassemblement(std::string_view etat, const std::optional<Description>&) override {
    noter([&] { rassemble = etat; });
  }
  void connexion(std::string_view etat) override { noter([&] { etatConnexion = etat; }); }
  void canal(std::string_view e, const std::string& etiquette, bool) override {
    noter([&] {
      etatCanal = e;
      etiquetteCanal = etiquette;
    });
  }
  bool message(std::string contenu, bool binaire) override {
    bool garde = false;
    noter([&] {
      // The message is kept only if the incoming queue accepts it, and false goes back to the
      // connection otherwise; the queue is never read here, so its units pile up until the
      // capacity is passed.
      garde = file.ajouter({contenu, binaire}) != FileEntrante::Ajout::Debordement;
      if (garde) recus.push_back(std::move(contenu));
    });
    return garde;
  }
  void tamponBas(Tampon) override { noter([&] { ++tamponsBas; }); }

  template <typename P>
  bool attendre(P condition, std::chrono::seconds delai = 20s) {
    std::unique_lock l(verrou);
    return change.wait_for(l, delai, [&] { return condition(); });
  }

  std::mutex verrou;
  std::condition_variable change;
  std::string rassemble = "new", etatConnexion = "new", etatCanal, etiquetteCanal;
  std::deque<std::string> recus;
  int tamponsBas = 0;
  FileEntrante file;

 private:
  template <typename F>
  void noter(F f) {
    {
      std::lock_guard l(verrou);
      f();
    }
    // Notifying after the lock is released lets a woken waiter take the lock at once.
    change.notify_all();
  }
};

template <typename P>
bool bientot(P condition) {
  for (int i = 0; i < 2000; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

struct Cote {
  std::shared_ptr<Temoin> temoin;
  std::unique_ptr<Connexion> connexion;
};

// Opens with an empty configuration; on failure the error is recorded as a test failure and
// connexion stays null.
Cote ouvrir(std::size_t capacite = 1 << 30) {
  Cote c{std::make_shared<Temoin>(capacite), nullptr};
  auto r = Connexion::ouvrir({}, c.temoin);
  EXPECT_TRUE(r) << r.erreur().detail;
  if (r) c.connexion = std::move(r).valeur();
  return c;
}

// The page's handshake: channel, offer, gathering to completion, answer, gathering, answer applied.
void relier(Cote& offrant, Cote& repondant) {
  ASSERT_TRUE(offrant.connexion->creerCanal("orvel-echange", true));
  auto offre = offrant.connexion->creerOffre();
  ASSERT_TRUE(offre) << offre.erreur().detail;
  ASSERT_TRUE(offrant.connexion->definirDescriptionLocale(offre.valeur()));
  // The offer is handed over only once gathering is complete, so the local description already
  // carries its candidates, which the next check requires.
  ASSERT_TRUE(offrant.temoin->attendre([&] { return offrant.temoin->rassemble == "complete"; }));
  auto locale = offrant.connexion->descriptionLocale();
  ASSERT_TRUE(locale && locale->sdp.find("a=candidate") != std::string::npos);

  ASSERT_TRUE(repondant.connexion->definirDescriptionDistante(*locale));
  auto reponse = repondant.connexion->creerReponse();
  ASSERT_TRUE(reponse) << reponse.erreur().detail;
  ASSERT_TRUE(repondant.connexion->definirDescriptionLocale(reponse.valeur()));
  ASSERT_TRUE(repondant.temoin->attendre([&] { return repondant.temoin->rassemble == "complete"; }));
  ASSERT_TRUE(offrant.connexion->definirDescriptionDistante(*repondant.connexion->descriptionLocale()));

  // The offerer created the channel and the answerer receives it, so both observers must report it
  // open before any test sends.
  for (auto* c : {&offrant, &repondant})
    ASSERT_TRUE(c->temoin->attendre([&] { return c->temoin->etatCanal == "open"; })) << "canal jamais ouvert";
}

}  // namespace

TEST(PairConnexion, DeuxPairsSOuvrentEchangentDansLOrdreEtVoientLaFermeture) {
  // Outside the namespace this reruns the test there and returns, so the lines below run only in
  // the rerun.
  EN_ESPACE_RESEAU();
  Cote a = ouvrir(), b = ouvrir();
  relier(a, b);
  EXPECT_EQ(b.temoin->etiquetteCanal, "orvel-echange");
  EXPECT_TRUE(a.temoin->attendre([&] { return a.temoin->etatConnexion == "connected"; }));

  // Both ways, in order, with text beyond ASCII.
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(a.connexion->envoyer("a→b " + std::to_string(i)));
  ASSERT_TRUE(b.connexion->envoyer("élève 😀"));
  ASSERT_TRUE(b.temoin->attendre([&] { return b.temoin->recus.size() == 200; }));
  for (int i = 0; i < 200; ++i) EXPECT_EQ(b.temoin->recus[i], "a→b " + std::to_string(i));
  ASSERT_TRUE(a.temoin->attendre([&] { return a.temoin->recus.size() == 1; }));
  EXPECT_EQ(a.temoin->recus.front(), "élève 😀");

  // The low-buffer event fires once the buffer drains below the threshold.
  a.connexion->definirSeuilTamponBas(65'536);
  // With a threshold of 65,536 bytes, forty 60,000-byte messages (2.4 MB) push the buffer well
  // above it, so draining must cross it at least once.
  const std::string gros(60'000, 'x');
  for (int i = 0; i < 40; ++i) ASSERT_TRUE(a.connexion->envoyer(gros));
  EXPECT_TRUE(a.temoin->attendre([&] { return a.temoin->tamponsBas > 0; }));

  // Once everything has arrived, closing one side closes the channel on the other promptly.
  ASSERT_TRUE(b.temoin->attendre([&] { return b.temoin->recus.size() == 240; }));
  a.connexion->fermer();
  EXPECT_TRUE(b.temoin->attendre([&] { return b.temoin->etatCanal == "closed"; }, 5s));
  // After fermer, the closed side refuses to send or make an offer, and the peer's send fails too
  // because its channel is closed.
  EXPECT_FALSE(a.connexion->envoyer("après"));
  EXPECT_FALSE(a.connexion->creerOffre());
  EXPECT_FALSE(b.connexion->envoyer("après"));
}

TEST(PairConnexion, FermerAvecDesEnvoisEnAttenteRendLaMain) {
  EN_ESPACE_RESEAU();
  Cote a = ouvrir(), b = ouvrir();
  relier(a, b);
  // What is still queued is dropped after a bounded wait, and the connection is freed.
  for (int i = 0; i < 250; ++i)
    if (!a.connexion->envoyer(std::string(60'000, 'x'))) break;
  // Up to 250 messages of 60,000 bytes are queued, stopping at the first refusal; some bytes must
  // still be buffered so that fermer faces pending sends, and the test passes only if fermer
  // returns.
  EXPECT_GT(a.connexion->tampon().octets, 0u);
  a.connexion->fermer();
  EXPECT_FALSE(a.connexion->envoyer("après"));
}

TEST(PairConnexion, UnPairQuiDebordeLaFileVoitLeCanalSeFermer) {
  EN_ESPACE_RESEAU();
  // The receiver's queue holds 10,000 units: five 2,000-character messages fill it exactly and the
  // sixth overflows, after which the sender must see the channel closed and the receiver keeps
  // only five.
  Cote a = ouvrir(), b = ouvrir(10'000);
  relier(a, b);
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(a.connexion->envoyer(std::string(2'000, 'x')));
  EXPECT_TRUE(a.temoin->attendre([&] { return a.temoin->etatCanal == "closed"; }, 10s));
  EXPECT_EQ(b.temoin->recus.size(), 5u);
}

TEST(PairConnexion, UneDescriptionQuiNestPasDuSdpEstRefuseeSansDommage) {
  Cote c = ouvrir();
  ASSERT_TRUE(c.connexion->creerCanal("orvel-echange", true));
  // Each description is refused with DescriptionRefusee: an empty body, text that is not SDP, a
  // version line alone, a rollback type, media cut short and a 300,000-character body.
  for (const Description& d : {Description{"offer", ""}, Description{"offer", "bonjour"},
                              Description{"offer", "v=0\r\n"}, Description{"rollback", "v=0\r\n"},
                              Description{"offer", "v=0\r\no=- 1 1 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\nm=application"},
                              Description{"answer", std::string(300'000, 'v')}}) {
    auto r = c.connexion->definirDescriptionDistante(d);
    EXPECT_FALSE(r) << d.sdp.substr(0, 40);
    EXPECT_EQ(r.erreur().code, orvel::Erreur::DescriptionRefusee) << r.erreur().detail;
  }
  // An answer without an offer of our own is refused by the connection itself.
  auto offre = c.connexion->creerOffre();
  ASSERT_TRUE(offre);
  EXPECT_FALSE(c.connexion->definirDescriptionDistante({"answer", offre.valeur().sdp}));
  // The connection still works.
  EXPECT_TRUE(c.connexion->definirDescriptionLocale(offre.valeur()));
}

TEST(PairConnexion, UneDescriptionCoupeeParUnNulEstRefusee) {
  const std::string sdp = "v=0\r\no=- 1 1 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\n";
  const std::string media = "m=application 9 UDP/DTLS/SCTP webrtc-datachannel\r\n";
  // The same text without the NUL passes, so the refusal below comes from the NUL alone.
  EXPECT_TRUE(orvel::pair::verifierDescription({"offer", sdp + media}));
  // The media after the NUL would be checked but never reach the connection.
  const auto r = orvel::pair::verifierDescription({"offer", sdp + std::string(1, '\0') + media});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.erreur().code, orvel::Erreur::DescriptionRefusee);
}

TEST(PairConnexion, AdressesStun) {
  const std::pair<const char*, std::optional<std::string>> cas[] = {
      {"stun:stun.exemple.fr", "stun://stun.exemple.fr:3478"},
      {"stun:stun.exemple.fr:19302", "stun://stun.exemple.fr:19302"},
      {"stun:10.0.0.1:3478", "stun://10.0.0.1:3478"},
      {"stun:stun.exemple.fr:0", std::nullopt},
      {"stun:stun.exemple.fr:99999", std::nullopt},
      {"stun:stun.exemple.fr:123456", std::nullopt},
      {"turn:stun.exemple.fr", std::nullopt},
      {"stun://stun.exemple.fr", std::nullopt},
      {"stun:stun exemple", std::nullopt},
      {"stun:", std::nullopt},
      {"stun:h:", std::nullopt},
      {"stun:h:1:2", std::nullopt},
      {"stun:h:+123", std::nullopt},
  };
  for (const auto& [url, attendu] : cas) EXPECT_EQ(adresseStun(url), attendu) << url;
  // A very long address is refused at once, without a stack that grows with it.
  EXPECT_EQ(adresseStun("stun:" + std::string(100000, 'a')), std::nullopt);
  EXPECT_EQ(adresseStun("stun:" + std::string(253, 'a') + ":3478"), "stun://" + std::string(253, 'a') + ":3478");
  // Without a port, the room left by the port is no room for a longer host.
  EXPECT_EQ(adresseStun("stun:" + std::string(254, 'a')), std::nullopt);
}
