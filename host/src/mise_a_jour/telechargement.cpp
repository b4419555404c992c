/*
 * Downloads one https address into memory on the calling thread, through a libsoup session made
 * for that call alone. Requete gathers the main context (pushed as the thread default when it is
 * built), the session, the message, the response stream and the last GError. Its destructor
 * releases them and pops the context, so each early return in telecharger cleans up by itself.
 * telecharger builds the session, optionally trusts only a given authority file, sends the GET and
 * checks the final address, the status and the announced length. It then reads the body in 64 KiB
 * pieces under the size cap and compares the total with the announced length.
 */
#include "mise_a_jour/telechargement.hpp"

#include <libsoup/soup.h>

#include "version.hpp"

namespace orvel::mise_a_jour {

namespace {

// The session and its objects, released on every path.
struct Requete {
  GMainContext* contexte = g_main_context_new();
  SoupSession* session = nullptr;
  SoupMessage* message = nullptr;
  GInputStream* flux = nullptr;
  GError* erreur = nullptr;

  Requete() { g_main_context_push_thread_default(contexte); }
  ~Requete() {
    if (flux) g_object_unref(flux);
    if (message) g_object_unref(message);
    if (session) g_object_unref(session);
    if (erreur) g_error_free(erreur);
    g_main_context_pop_thread_default(contexte);
    g_main_context_unref(contexte);
  }
  // Appends the libsoup error's message when one was recorded, e.g. "téléchargement de X
  // impossible : " followed by that message.
  std::string raison(const std::string& quoi) const {
    return quoi + (erreur ? std::string(" : ") + erreur->message : std::string());
  }
};

// A null URI and a missing scheme both give false.
bool estHttps(GUri* uri) { return uri && g_strcmp0(g_uri_get_scheme(uri), "https") == 0; }

}  // namespace

Resultat<std::vector<unsigned char>, std::string> telecharger(const std::string& adresse,
                                                               std::size_t tailleMaximaleOctets,
                                                               const ReglagesReseau& reglages) {
  Requete r;  // a session per call: a session belongs to the thread that made it
  const std::string agent = std::string(nomProduit) + "/" + version;
  r.session = soup_session_new_with_options("timeout", reglages.delaiSecondes, "idle-timeout",
                                            reglages.delaiSecondes, "user-agent", agent.c_str(), nullptr);
  // The bytes as sent: a size announced for them must match what arrives.
  soup_session_remove_feature_by_type(r.session, SOUP_TYPE_CONTENT_DECODER);
  // The file's database replaces the system's for this session only; if the file cannot be read,
  // the GError's text is added to the reason.
  if (reglages.autorite) {
    GTlsDatabase* base = g_tls_file_database_new(reglages.autorite->c_str(), &r.erreur);
    if (!base) return r.raison("autorité de certification illisible");
    soup_session_set_tls_database(r.session, base);
    g_object_unref(base);
  }
  r.message = soup_message_new("GET", adresse.c_str());
  // Both an unparsable address and a non-https one are refused before any connection is made.
  if (!r.message || !estHttps(soup_message_get_uri(r.message))) return std::string("adresse https attendue : ") + adresse;
  r.flux = soup_session_send(r.session, r.message, nullptr, &r.erreur);
  if (!r.flux) return r.raison("téléchargement de " + adresse + " impossible");
  // A redirection may not leave https.
  if (!estHttps(soup_message_get_uri(r.message))) return std::string("redirection hors de https");
  if (soup_message_get_status(r.message) != SOUP_STATUS_OK)
    return "réponse " + std::to_string(soup_message_get_status(r.message)) + " pour " + adresse;
  // A length of zero or less counts as not announced: only the cap checked while reading then
  // limits the body.
  const goffset annonce = soup_message_headers_get_content_length(soup_message_get_response_headers(r.message));
  // Refused before reading anything, e.g. a cap of 256 MiB against an announced 300 MiB.
  if (annonce > 0 && static_cast<std::size_t>(annonce) > tailleMaximaleOctets)
    return std::string("fichier trop volumineux : ") + adresse;

  std::vector<unsigned char> octets;
  unsigned char morceau[65536];
  for (;;) {
    const gssize lus = g_input_stream_read(r.flux, morceau, sizeof morceau, nullptr, &r.erreur);
    if (lus < 0) return r.raison("téléchargement de " + adresse + " interrompu");
    if (lus == 0) break;
    // Checked before appending, so the vector never passes the cap: with a cap of 100, 90 bytes
    // held and 20 just read, the download is refused.
    if (octets.size() + static_cast<std::size_t>(lus) > tailleMaximaleOctets)
      return std::string("fichier trop volumineux : ") + adresse;
    octets.insert(octets.end(), morceau, morceau + lus);
  }
  // The content decoder was removed, so the bytes counted are those sent; with 1000 announced and
  // only 900 received before the stream ends, the result is refused.
  if (annonce > 0 && octets.size() != static_cast<std::size_t>(annonce))
    return std::string("téléchargement incomplet : ") + adresse;
  return octets;
}

}  // namespace orvel::mise_a_jour
