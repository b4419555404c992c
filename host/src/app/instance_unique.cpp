/*
 * Keeps one instance per key through an abstract Unix socket named after a SHA-256 digest of the
 * key. The constructor binds and listens to become the first instance; on `EADDRINUSE` it
 * connects, checks the peer's user, writes a short message and marks itself not first. Any other
 * failure prints a warning and leaves it first with no socket. `ecouter` then watches the socket
 * on the main loop; the destructor removes that watch before closing the socket.
 */
#include "app/instance_unique.hpp"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include <glib-unix.h>
#include <glib.h>

#include "base/erreurs_systeme.hpp"

namespace orvel::app {

namespace {

sockaddr_un adresse(const std::string& cle, socklen_t& longueur) {
  // The digest gives a name of fixed length whatever the key's length, so it fits in `sun_path`.
  char* empreinte = g_compute_checksum_for_string(G_CHECKSUM_SHA256, cle.c_str(), -1);
  const std::string nom = std::string("fr.orvel.app/") + empreinte;
  g_free(empreinte);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  a.sun_path[0] = '\0';  // abstract namespace
  std::memcpy(a.sun_path + 1, nom.data(), nom.size());
  // The length counts the leading NUL and the name's bytes with no terminator; abstract names are
  // compared over that exact length.
  longueur = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + nom.size());
  return a;
}

// Whether the process at the other end of a connected socket runs as this user.
bool memeUtilisateur(int fd) {
  ucred pair{};
  socklen_t taille = sizeof pair;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &pair, &taille) == 0 && pair.uid == geteuid();
}

void gardeIndisponible(const char* cause) {
  std::cerr << "garde d'instance unique indisponible : " << cause << std::endl;
}

}  // namespace

InstanceUnique::InstanceUnique(const std::string& cleDossier) {
  socklen_t longueur = 0;
  const sockaddr_un a = adresse(cleDossier, longueur);
  int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) {
    gardeIndisponible(descriptionSysteme(errno).c_str());
    return;
  }
  // Up to four knocks may wait to be accepted.
  if (bind(s, reinterpret_cast<const sockaddr*>(&a), longueur) == 0 && listen(s, 4) == 0) {
    socket_ = s;
    return;
  }
  const int numero = errno;
  close(s);
  // No socket to be had: run on, unguarded, rather than refuse to start.
  if (numero != EADDRINUSE) {
    gardeIndisponible(descriptionSysteme(numero).c_str());
    return;
  }

  // Never blocks: a holder that does not accept (a full backlog) is not a running instance.
  int c = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (c < 0) {
    gardeIndisponible(descriptionSysteme(errno).c_str());
    return;
  }
  // A non-blocking connect that cannot complete at once fails here rather than waiting.
  if (connect(c, reinterpret_cast<const sockaddr*>(&a), longueur) != 0) {
    const int echec = errno;
    close(c);
    gardeIndisponible(descriptionSysteme(echec).c_str());
    return;
  }
  if (!memeUtilisateur(c)) {
    close(c);
    gardeIndisponible("le nom de l'instance est tenu par un autre utilisateur");
    return;
  }
  const char message[] = "presenter\n";
  (void)!write(c, message, sizeof message - 1);
  close(c);
  // The only place that marks this launch as not first, after the running instance has been
  // knocked.
  premiere_ = false;
}

InstanceUnique::~InstanceUnique() {
  if (source_) g_source_remove(source_);
  if (socket_ >= 0) close(socket_);
}

void InstanceUnique::ecouter(std::function<void()> presenter) {
  if (socket_ < 0) return;
  presenter_ = std::move(presenter);
  source_ = g_unix_fd_add(
      socket_, G_IO_IN,
      [](int fd, GIOCondition, gpointer data) -> gboolean {
        int c = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
        // A failed accept keeps the watch in place for the next knock.
        if (c < 0) return G_SOURCE_CONTINUE;
        const bool admis = memeUtilisateur(c);
        // Nothing is read: the connection itself is the knock.
        close(c);
        if (admis) static_cast<InstanceUnique*>(data)->presenter_();  // another user cannot knock
        return G_SOURCE_CONTINUE;
      },
      this);
}

}  // namespace orvel::app
