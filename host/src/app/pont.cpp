#include "app/pont.hpp"

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <libsoup/soup.h>

#include "app/pont_script.hpp"
#include "app/schema.hpp"
#include "base/texte_json.hpp"

namespace orvel::app {

struct Pont {
  static Executeur& executeur(Application& a) { return *a.executeur_; }
  static bool automatisation(const Application& a) { return a.options_.automatisation; }
  static void noterCommande(Application& a) {
    if (!a.tracerPremiereCommande_) return;
    a.tracerPremiereCommande_ = false;
    g_printerr("premiere-commande\n");
  }
};

namespace {

constexpr const char* cheminAppel = "/__appel";     // a JSON call as the request body
constexpr const char* prefixeOctets = "/__hote/";   // a byte-body command, named in the path
constexpr const char* cheminEcho = "/__echo";       // under WebDriver only: the body sent back as it came
// The type of a body that is the call's result itself rather than its envelope.
constexpr const char* typeResultatNu = "application/json; contenu=resultat";

// Runs `f` on the main thread, where WebKit is called.
void surFilPrincipal(std::function<void()> f) {
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer d) -> gboolean {
        (*static_cast<std::function<void()>*>(d))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(f)), [](gpointer d) { delete static_cast<std::function<void()>*>(d); });
}

gboolean surMessage(WebKitUserContentManager*, JSCValue* valeur, WebKitScriptMessageReply* reponse,
                    gpointer data) {
  auto* application = static_cast<Application*>(data);
  JSCContext* contexteJs = jsc_value_get_context(valeur);
  // Anything but a string is no message: the worker answers that it cannot read it.
  std::string message;
  if (jsc_value_is_string(valeur)) {
    char* texte = jsc_value_to_string(valeur);
    message = texte;
    g_free(texte);
  }
  Pont::noterCommande(*application);
  webkit_script_message_reply_ref(reponse);
  g_object_ref(contexteJs);
  Pont::executeur(*application).soumettreMessage(std::move(message), [reponse, contexteJs](Reponse r) {
    surFilPrincipal([texte = r.texteEnveloppe(), reponse, contexteJs] {
      JSCValue* v = jsc_value_new_string(contexteJs, texte.c_str());
      webkit_script_message_reply_return_value(reponse, v);
      g_object_unref(v);
      g_object_unref(contexteJs);
      webkit_script_message_reply_unref(reponse);
    });
  });
  return TRUE;
}

// The text handed to WebKit without a copy: the bytes go with it.
GBytes* octetsDe(std::string texte) {
  auto* garde = new std::string(std::move(texte));
  return g_bytes_new_with_free_func(garde->data(), garde->size(),
                                    [](gpointer d) { delete static_cast<std::string*>(d); }, garde);
}

void repondreEnveloppe(WebKitURISchemeRequest* requete, std::string texte, guint statut = 200) {
  GBytes* octets = octetsDe(std::move(texte));
  repondre(requete, octets, "application/json", statut);
  g_bytes_unref(octets);
}

// Only the application's own page may call: a page of another origin that posted here would run
// a command without being able to read its answer. WebKit gives no Origin for the page's own
// POSTs on this scheme, but the Referer, which a page cannot forge, only withhold; the page's
// script asks for it explicitly.
bool depuisLaPage(WebKitURISchemeRequest* requete) {
  const std::string prefixe = std::string(origineInterface) + "/";
  SoupMessageHeaders* entetes = webkit_uri_scheme_request_get_http_headers(requete);
  if (!entetes) return false;
  const char* origine = soup_message_headers_get_one(entetes, "Origin");
  const char* referent = soup_message_headers_get_one(entetes, "Referer");
  if (origine && std::strcmp(origine, origineInterface) != 0) return false;
  if (!referent || !g_str_has_prefix(referent, prefixe.c_str())) return false;
  WebKitWebView* vue = webkit_uri_scheme_request_get_web_view(requete);
  const char* adresse = vue ? webkit_web_view_get_uri(vue) : nullptr;
  return adresse && g_str_has_prefix(adresse, prefixe.c_str());
}

// The request body, read straight into its final buffer. Past `limite` bytes reading stops with
// one byte over, so that the caller's size check refuses it as it would a longer text.
template <class Tampon>
Tampon lireCorps(WebKitURISchemeRequest* requete, std::size_t limite) {
  Tampon tampon;
  GInputStream* flux = webkit_uri_scheme_request_get_http_body(requete);
  if (!flux) return tampon;
  std::size_t bloc = std::min(std::size_t{1} << 20, limite + 1);
  if (SoupMessageHeaders* entetes = webkit_uri_scheme_request_get_http_headers(requete)) {
    const goffset annonce = soup_message_headers_get_content_length(entetes);
    if (annonce > 0) bloc = std::min<std::size_t>(static_cast<std::size_t>(annonce) + 1, limite + 1);
  }
  std::size_t taille = 0;
  tampon.resize(bloc);
  for (;;) {
    if (taille == tampon.size()) {  // full: the length was not given, or the body is longer
      if (taille > limite) break;
      tampon.resize(std::min(taille * 2, limite + 1));
    }
    const gssize lus = g_input_stream_read(flux, tampon.data() + taille, tampon.size() - taille, nullptr, nullptr);
    if (lus <= 0) break;
    taille += static_cast<std::size_t>(lus);
  }
  tampon.resize(taille);
  g_object_unref(flux);
  return tampon;
}

// A result already as JSON text (a map read from the vault) is the whole body, marked by its type:
// no envelope copied around megabytes. Anything else answers in its envelope. The host's own time,
// from the request to the answer ready, goes with it, so that the page can tell it from the transfer.
Executeur::Rappel versRequete(WebKitURISchemeRequest* requete) {
  g_object_ref(requete);
  const gint64 debut = g_get_monotonic_time();
  return [requete, debut](Reponse r) {
    const bool nu = r.nature == Reponse::Nature::Resultat && r.resultatEnTexte;
    std::string texte = nu ? std::move(*r.resultatEnTexte) : r.texteEnveloppe();
    surFilPrincipal([requete, nu, debut, texte = std::move(texte)]() mutable {
      GBytes* octets = octetsDe(std::move(texte));
      char temps[48];
      g_snprintf(temps, sizeof temps, "hote;dur=%.1f", static_cast<double>(g_get_monotonic_time() - debut) / 1000.0);
      repondre(requete, octets, nu ? typeResultatNu : "application/json", 200, temps);
      g_bytes_unref(octets);
      g_object_unref(requete);
    });
  };
}

void servirAppelJson(Application& application, WebKitURISchemeRequest* requete) {
  // The same reading as a script message: its size and depth bounds, the same command table.
  auto texte = lireCorps<std::string>(requete, texte_json::tailleMaximaleOctets);
  Pont::executeur(application).soumettreMessage(std::move(texte), versRequete(requete));
}

void servirCommandeOctets(Application& application, WebKitURISchemeRequest* requete, const char* chemin) {
  char* nom = g_uri_unescape_string(chemin + std::strlen(prefixeOctets), nullptr);
  std::string nomCommande = nom ? nom : "";
  g_free(nom);

  Corps corps;
  auto octets = lireCorps<std::vector<unsigned char>>(requete, texte_json::tailleMaximaleOctets);
  if (octets.size() > texte_json::tailleMaximaleOctets) {
    repondreEnveloppe(requete, Reponse::refuse("corps d'octets trop volumineux (plus de " +
                                               std::to_string(texte_json::tailleMaximaleOctets) + " octets)")
                                   .texteEnveloppe());
    return;
  }
  corps.octets = std::move(octets);
  if (SoupMessageHeaders* entetes = webkit_uri_scheme_request_get_http_headers(requete)) {
    SoupMessageHeadersIter it;
    soup_message_headers_iter_init(&it, entetes);
    const char *n, *v;
    while (soup_message_headers_iter_next(&it, &n, &v)) {
      std::string cle = n;
      for (auto& ch : cle) ch = static_cast<char>(g_ascii_tolower(ch));
      corps.entetes[cle] = v;
    }
  }
  Pont::executeur(application)
      .soumettre(std::move(nomCommande), nullptr, std::move(corps), versRequete(requete));
}

// The engine's own cost of carrying a body each way, for the benchmarks: nothing is read in it.
void servirEcho(WebKitURISchemeRequest* requete) {
  auto corps = lireCorps<std::string>(requete, texte_json::tailleMaximaleOctets);
  GBytes* octets = octetsDe(std::move(corps));
  repondre(requete, octets, "application/octet-stream");
  g_bytes_unref(octets);
}

}  // namespace

bool servirAppel(Application& application, WebKitURISchemeRequest* requete) {
  const char* methode = webkit_uri_scheme_request_get_http_method(requete);
  const char* chemin = webkit_uri_scheme_request_get_path(requete);
  if (!methode || std::strcmp(methode, "POST") != 0 || !chemin) return false;
  const bool json = std::strcmp(chemin, cheminAppel) == 0;
  const bool echo = Pont::automatisation(application) && std::strcmp(chemin, cheminEcho) == 0;
  if (!json && !echo && !g_str_has_prefix(chemin, prefixeOctets)) return false;
  if (!depuisLaPage(requete)) {
    repondreEnveloppe(requete, Reponse::refuse("appel d'une autre origine que l'application").texteEnveloppe(), 403);
    return true;
  }
  if (echo) {
    servirEcho(requete);
    return true;
  }
  Pont::noterCommande(application);
  if (json) servirAppelJson(application, requete);
  else servirCommandeOctets(application, requete, chemin);
  return true;
}

void installerPont(Application& application, WebKitUserContentManager* contenu) {
  webkit_user_content_manager_register_script_message_handler_with_reply(contenu, "orvel", nullptr);
  g_signal_connect(contenu, "script-message-with-reply-received::orvel", G_CALLBACK(surMessage),
                   &application);
  json parCorps = json::array();
  for (const auto& def : tableDesCommandes())
    if (def.reponseVolumineuse) parCorps.push_back(def.nom);
  std::string script = scriptPont;
  script.replace(script.find("@COMMANDES@"), std::strlen("@COMMANDES@"), parCorps.dump());
  WebKitUserScript* userScript = webkit_user_script_new(
      script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
      nullptr, nullptr);
  webkit_user_content_manager_add_script(contenu, userScript);
  webkit_user_script_unref(userScript);
}

}  // namespace orvel::app
