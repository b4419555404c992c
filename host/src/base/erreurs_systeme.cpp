/*
 * Turns a system error number into a fixed French text by a linear search of a table. A number
 * missing from the table still yields a message that carries it. The `error_code` overload goes
 * through the number only for the categories whose values are errno values. Any other category
 * gets a generic text with its value, never a table entry.
 */
#include "base/erreurs_systeme.hpp"

#include <cerrno>
#include <utility>

namespace orvel {

namespace {

// Only these numbers have their own wording. Any other number falls back to the numbered text
// below.
constexpr std::pair<int, const char*> descriptions[] = {
    {EPERM, "opération non permise"},
    {ENOENT, "dossier ou fichier introuvable"},
    {EINTR, "opération interrompue"},
    {EIO, "erreur d'entrée-sortie du disque"},
    {ENXIO, "périphérique introuvable"},
    {EBADF, "descripteur de fichier invalide"},
    {EAGAIN, "ressource momentanément indisponible"},
    {ENOMEM, "mémoire insuffisante"},
    {EACCES, "accès refusé"},
    {EBUSY, "fichier ou périphérique occupé"},
    {EEXIST, "le fichier existe déjà"},
    {EXDEV, "déplacement impossible entre deux disques"},
    {ENODEV, "périphérique introuvable"},
    {ENOTDIR, "un élément du chemin n'est pas un dossier"},
    {EISDIR, "c'est un dossier"},
    {EINVAL, "argument invalide"},
    {ENFILE, "trop de fichiers ouverts sur le système"},
    {EMFILE, "trop de fichiers ouverts"},
    {ETXTBSY, "fichier occupé"},
    {EFBIG, "fichier trop volumineux"},
    {ENOSPC, "plus de place sur le disque"},
    {ESPIPE, "déplacement impossible dans ce fichier"},
    {EROFS, "disque en lecture seule"},
    {EMLINK, "trop de liens"},
    {EPIPE, "liaison interrompue"},
    {ENAMETOOLONG, "nom de fichier trop long"},
    {ENOSYS, "fonction non prise en charge"},
    {ENOTEMPTY, "le dossier n'est pas vide"},
    {ELOOP, "trop de liens symboliques"},
    {EOVERFLOW, "valeur trop grande"},
    {ENOTSUP, "opération non prise en charge"},
    {EADDRINUSE, "adresse déjà utilisée"},
    {ENETUNREACH, "réseau inaccessible"},
    {ECONNRESET, "connexion interrompue"},
    {ETIMEDOUT, "délai dépassé"},
    {ECONNREFUSED, "connexion refusée"},
    {EHOSTUNREACH, "machine inaccessible"},
    {ESTALE, "fichier réseau périmé"},
    {EDQUOT, "quota de disque dépassé"},
    {ECANCELED, "opération annulée"},
};

}  // namespace

// For ENOSPC this gives "plus de place sur le disque". For an unlisted value such as 999 it gives
// "erreur système n° 999".
std::string descriptionSysteme(int numero) {
  for (const auto& [n, texte] : descriptions)
    if (n == numero) return texte;
  return "erreur système n° " + std::to_string(numero);
}

std::string descriptionSysteme(const std::error_code& code) {
  // Codes of the generic and system categories are errno values on this platform.
  if (code.category() == std::generic_category() || code.category() == std::system_category())
    return descriptionSysteme(code.value());
  // A value from another category is no errno, so looking it up in the table could pick an
  // unrelated text. It only keeps its number instead.
  return "erreur " + std::to_string(code.value());
}

}  // namespace orvel
