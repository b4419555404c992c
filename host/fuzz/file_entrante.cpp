// The queue of received messages against a plain model, driven by the input: the units counted,
// the signal to the page given once per batch, the order kept, each read within its bound
// (at least one message), and an overflow dropping everything and all that follows.
#include <glib.h>

#include "pair/file_entrante.hpp"
#include "verifier.hpp"

using namespace orvel;
using fuzz::verifier;

namespace {

struct Lecteur {
  const unsigned char* p;
  std::size_t reste;
  bool fini() const { return reste == 0; }
  unsigned char octet() {
    if (!reste) return 0;
    --reste;
    return *p++;
  }
  std::string octets(std::size_t n) {
    n = std::min(n, reste);
    std::string s(reinterpret_cast<const char*>(p), n);
    p += n;
    reste -= n;
    return s;
  }
};

// UTF-16 units of well-formed text, from GLib's conversion.
std::size_t unitesUtf16(const std::string& texte) {
  glong ecrits = 0;
  gunichar2* u = g_utf8_to_utf16(texte.data(), static_cast<glong>(texte.size()), nullptr, &ecrits, nullptr);
  g_free(u);
  return static_cast<std::size_t>(ecrits);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* donnees, std::size_t taille) {
  Lecteur l{donnees, taille};
  const std::size_t capacite = l.octet() * 4;
  pair::FileEntrante file(capacite);
  std::deque<pair::MessageRecu> modele;
  std::size_t unites = 0;
  bool signale = false, debordee = false;

  while (!l.fini()) {
    const unsigned char op = l.octet();
    if (op & 1) {
      pair::MessageRecu m{l.octets(op >> 2), (op & 2) != 0};
      const std::size_t n = pair::FileEntrante::unitesDe(m);
      if (m.binaire) verifier(n == m.contenu.size());
      else if (m.contenu.find('\0') == std::string::npos && g_utf8_validate_len(m.contenu.data(), m.contenu.size(), nullptr))
        verifier(n == unitesUtf16(m.contenu));
      const auto ajout = file.ajouter(m);
      if (debordee || n > capacite - unites) {
        verifier(ajout == pair::FileEntrante::Ajout::Debordement);
        debordee = true;
        modele.clear();
        unites = 0;
      } else {
        verifier(ajout == (signale ? pair::FileEntrante::Ajout::DejaSignale : pair::FileEntrante::Ajout::ASignaler));
        signale = true;
        unites += n;
        modele.push_back(std::move(m));
      }
    } else {
      const std::size_t max = op >> 1;
      const auto lot = file.lire(max);
      verifier(lot.messages.empty() == modele.empty());
      std::size_t pris = 0;
      for (const auto& m : lot.messages) {
        verifier(!modele.empty() && m.contenu == modele.front().contenu && m.binaire == modele.front().binaire);
        pris += pair::FileEntrante::unitesDe(m);
        modele.pop_front();
      }
      verifier(lot.messages.size() <= 1 || pris <= max);
      // It stops only where the next message would not fit.
      if (!modele.empty()) verifier(pris + pair::FileEntrante::unitesDe(modele.front()) > max);
      unites -= pris;
      verifier(lot.reste == !modele.empty());
      if (!lot.reste) signale = false;
    }
    verifier(file.unites() == unites);
  }
  return 0;
}
