#include "mise_a_jour/executable.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "base/descripteur.hpp"
#include "base/erreurs_systeme.hpp"
#include "base/fichiers.hpp"

namespace orvel::mise_a_jour {

namespace fs = std::filesystem;

std::optional<fs::path> executableCourant() {
  std::error_code ec;
  const fs::path chemin = fs::read_symlink("/proc/self/exe", ec);
  // The kernel adds " (deleted)" once the file has gone: the path names another program now.
  if (ec || chemin.empty() || chemin.string().ends_with(" (deleted)")) return std::nullopt;
  return chemin;
}

bool gereParLeSysteme(const fs::path& executable) {
  const std::string chemin = executable.lexically_normal().string();
  if (chemin.starts_with("/usr/")) return true;
  std::error_code ec;
  if (fs::exists(executable.parent_path().parent_path() / marqueurPaquet, ec)) return true;
  // Replacing needs the folder (a rename); the file itself must be the user's to change.
  return ::access(executable.c_str(), W_OK) != 0 ||
         ::access(executable.parent_path().c_str(), W_OK | X_OK) != 0;
}

Resultat<void, std::string> remplacerExecutable(const fs::path& executable, std::span<const unsigned char> octets) {
  const auto echec = [](std::string_view quoi, const fs::path& p) {
    return std::string(quoi) + " " + p.string() + " : " + descriptionSysteme(errno);
  };
  struct stat infos {};
  if (::stat(executable.c_str(), &infos) != 0) return echec("lecture de", executable);
  const fs::path nouveau = executable.string() + ".nouveau";
  std::error_code ec;
  fs::remove(nouveau, ec);  // left by an attempt that was cut short
  // Written aside and flushed under its own name; made runnable before it takes the old one's.
  auto ecrit = fichiers::ecrire(
      nouveau, std::string_view(reinterpret_cast<const char*>(octets.data()), octets.size()), fichiers::Mode::Creer);
  if (!ecrit) return ecrit.erreur().description;
  if (::chmod(nouveau.c_str(), infos.st_mode & 07777) != 0 || ::rename(nouveau.c_str(), executable.c_str()) != 0) {
    const std::string raison = echec("remplacement de", executable);
    fs::remove(nouveau, ec);
    return raison;
  }
  fichiers::Descripteur dossier(::open(executable.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dossier.fd() < 0 || ::fsync(dossier.fd()) != 0) return echec("synchronisation de", executable.parent_path());
  return {};
}

}  // namespace orvel::mise_a_jour
