/*
 * Wraps a GStreamer webrtcbin peer connection that carries at most one data channel, and reports
 * its events to a weakly held Observateur. The state shared between the caller's threads and
 * GStreamer's lives in Interne. Connexion holds it, and so does each signal handler through its
 * own shared_ptr copy, so a callback never sees it freed; the bus handler holds only a weak_ptr.
 * Offers, answers and descriptions go through webrtcbin promises, each waited for at most 20
 * seconds. Buffered amounts reach the page as Tampon values, with a transport reserve taken off
 * and a marque that grows with every measure. fermer closes the channel, waits briefly for the
 * close to be seen, flushes the SCTP encoder, stops the pipeline and only then disconnects the
 * handlers.
 */
#include "pair/connexion.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#define GST_USE_UNSTABLE_API
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

namespace orvel::pair {

namespace {

// Larger than any description two computers exchange; the page's codes hold at most 32 KiB.
constexpr std::size_t tailleMaximaleSdpOctets = 256 * 1024;
// As browsers do: a page that ignores the buffered amount gets an error, not unbounded memory.
constexpr std::uint64_t fileEnvoiMaximaleOctets = 16 * 1024 * 1024;
// What the SCTP encoder may hold beyond the bytes the page counts as buffered, as a browser's
// transport keeps a send buffer below its channels. Without it the association runs dry each time
// the page's count falls to its resume threshold, while the next batch crosses the bridge.
constexpr std::uint64_t reserveTransportOctets = 1024 * 1024;
// Closing waits for the data already queued to leave; beyond this the rest is dropped.
constexpr std::chrono::milliseconds delaiFermetureMs{3000};
// The longest wait for a reply to create-offer, create-answer or either set-description.
constexpr std::chrono::seconds delaiPromesse{20};
// The pause after our side's close is announced, giving the peer's reset time to get its answer
// before the pipeline stops.
constexpr std::chrono::milliseconds delaiReponseAuPair{500};

// gst_init runs once per process, whichever thread opens the first connection.
void initialiserGStreamer() {
  static std::once_flag fait;
  std::call_once(fait, [] { gst_init(nullptr, nullptr); });
}

// Values outside the enumeration fall back to "new", as in nomConnexion; nomCanal falls back to
// "closed".
std::string_view nomRassemblement(GstWebRTCICEGatheringState e) {
  switch (e) {
    case GST_WEBRTC_ICE_GATHERING_STATE_NEW: return "new";
    case GST_WEBRTC_ICE_GATHERING_STATE_GATHERING: return "gathering";
    case GST_WEBRTC_ICE_GATHERING_STATE_COMPLETE: return "complete";
  }
  return "new";
}

std::string_view nomConnexion(GstWebRTCPeerConnectionState e) {
  switch (e) {
    case GST_WEBRTC_PEER_CONNECTION_STATE_NEW: return "new";
    case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTING: return "connecting";
    case GST_WEBRTC_PEER_CONNECTION_STATE_CONNECTED: return "connected";
    case GST_WEBRTC_PEER_CONNECTION_STATE_DISCONNECTED: return "disconnected";
    case GST_WEBRTC_PEER_CONNECTION_STATE_FAILED: return "failed";
    case GST_WEBRTC_PEER_CONNECTION_STATE_CLOSED: return "closed";
  }
  return "new";
}

std::string_view nomCanal(GstWebRTCDataChannelState e) {
  switch (e) {
    case GST_WEBRTC_DATA_CHANNEL_STATE_CONNECTING: return "connecting";
    case GST_WEBRTC_DATA_CHANNEL_STATE_OPEN: return "open";
    case GST_WEBRTC_DATA_CHANNEL_STATE_CLOSING: return "closing";
    case GST_WEBRTC_DATA_CHANNEL_STATE_CLOSED: return "closed";
  }
  return "closed";
}

// A webrtcbin promise waited for with a bound: a connection torn down meanwhile may never answer.
struct Attente {
  std::mutex verrou;
  std::condition_variable fini;
  bool repondu = false;
};

// The change callback runs on GStreamer's thread and holds its own shared_ptr to Attente. If the
// wait has timed out and this Reponse is gone, a late reply still finds live state. That copy is
// deleted by the destroy notify when the promise is freed.
struct Reponse {
  std::shared_ptr<Attente> attente = std::make_shared<Attente>();
  GstPromise* promesse = nullptr;
  std::string erreur;
  Reponse() {
    promesse = gst_promise_new_with_change_func(
        [](GstPromise*, gpointer d) {
          auto& a = **static_cast<std::shared_ptr<Attente>*>(d);
          {
            std::lock_guard l(a.verrou);
            a.repondu = true;
          }
          a.fini.notify_all();
        },
        new std::shared_ptr<Attente>(attente), [](gpointer d) { delete static_cast<std::shared_ptr<Attente>*>(d); });
  }
  ~Reponse() { gst_promise_unref(promesse); }
  Reponse(const Reponse&) = delete;
  Reponse& operator=(const Reponse&) = delete;
  const GstStructure* structure() const { return gst_promise_get_reply(promesse); }
};

// Waits on the condition variable rather than on the promise, so the wait is bounded. On timeout
// the promise is interrupted, which makes any later reply go nowhere, and erreur is set.
void attendre(Reponse& r) {
  {
    std::unique_lock l(r.attente->verrou);
    if (!r.attente->fini.wait_for(l, delaiPromesse, [&] { return r.attente->repondu; })) {
      l.unlock();
      gst_promise_interrupt(r.promesse);
      r.erreur = "la connexion ne répond plus";
      return;
    }
  }
  // Once repondu is set the promise has changed, so this returns at once; an interrupted or
  // expired result also counts as no answer.
  if (gst_promise_wait(r.promesse) != GST_PROMISE_RESULT_REPLIED) {
    r.erreur = "la connexion ne répond plus";
    return;
  }
  const GstStructure* s = r.structure();
  GError* e = nullptr;
  // webrtcbin reports a failed operation as an "error" field in the reply structure; without one,
  // erreur stays empty.
  if (s && gst_structure_has_field(s, "error") && gst_structure_get(s, "error", G_TYPE_ERROR, &e, nullptr)) {
    r.erreur = e && e->message ? e->message : "échec";
    g_clear_error(&e);
  }
}

std::string texteSdp(const GstSDPMessage* sdp) {
  gchar* t = gst_sdp_message_as_text(sdp);
  std::string s = t ? t : "";
  g_free(t);
  return s;
}

}  // namespace

// State shared between Connexion, every signal handler and the bus handler.
struct Connexion::Interne {
  GstElement* pipeline = nullptr;
  GstElement* webrtc = nullptr;  // owned by the pipeline
  std::weak_ptr<Observateur> observateur;

  mutable std::mutex verrou;
  std::condition_variable canalFerme;
  GstWebRTCDataChannel* canal = nullptr;  // one reference held
  // Incremented on each measure, under verrou, so marques from any thread strictly increase and
  // the page can keep only the latest.
  std::uint64_t mesures = 0;  // under verrou
  // ouvertAnnonce and fermeAnnonce make open and closed each reported at most once, whichever path
  // notices them; fermee is set first by fermer and refuses later work.
  bool ouvertAnnonce = false;
  bool fermeAnnonce = false;
  bool fermee = false;

  ~Interne() {
    if (canal) g_object_unref(canal);
    if (pipeline) gst_object_unref(pipeline);
  }
  std::shared_ptr<Observateur> obs() const { return observateur.lock(); }
  bool estFermee() const {
    std::lock_guard l(verrou);
    return fermee;
  }
  // Returns an extra reference so the caller can use the channel outside the lock; the caller must
  // unref it.
  GstWebRTCDataChannel* canalRef() const {
    std::lock_guard l(verrou);
    return canal ? GST_WEBRTC_DATA_CHANNEL(g_object_ref(canal)) : nullptr;
  }
  // The bytes waiting to leave as the page counts them: the transport's reserve left out.
  Tampon mesurer(GstWebRTCDataChannel* c) {
    std::lock_guard l(verrou);
    guint64 octets = 0;
    if (c) g_object_get(c, "buffered-amount", &octets, nullptr);
    // The reserve is taken off the native amount: 1.5 MiB buffered is reported as 0.5 MiB, and 0.8
    // MiB as 0.
    return {octets > reserveTransportOctets ? octets - reserveTransportOctets : 0, ++mesures};
  }
};

namespace {

using Interne = Connexion::Interne;
using Partage = std::shared_ptr<Interne>;

Interne& de(gpointer d) { return **static_cast<Partage*>(d); }

// Each handler holds the state alive while GStreamer may still call it.
void brancher(gpointer objet, const char* signal, GCallback rappel, const Partage& interne) {
  // The Partage copy is deleted by the closure's destroy notify, when the handler is disconnected
  // or the object finalized.
  g_signal_connect_data(objet, signal, rappel, new Partage(interne),
                        [](gpointer d, GClosure*) { delete static_cast<Partage*>(d); }, GConnectFlags{});
}

// Reports the channel's current ready-state. Open and closed are announced once each, while
// connecting and closing are passed on every time.
void annoncerCanal(Interne& in, GstWebRTCDataChannel* canal) {
  GstWebRTCDataChannelState etat;
  gchar* etiquette = nullptr;
  gboolean ordonne = TRUE;
  g_object_get(canal, "ready-state", &etat, "label", &etiquette, "ordered", &ordonne, nullptr);
  const std::string libelle = etiquette ? etiquette : "";
  g_free(etiquette);
  std::string_view nom;
  {
    std::lock_guard l(in.verrou);
    if (etat == GST_WEBRTC_DATA_CHANNEL_STATE_OPEN) {
      if (in.ouvertAnnonce) return;
      in.ouvertAnnonce = true;
    } else if (etat == GST_WEBRTC_DATA_CHANNEL_STATE_CLOSED) {
      if (in.fermeAnnonce) return;
      in.fermeAnnonce = true;
    }
    nom = nomCanal(etat);
  }
  // Wakes fermer, which may be waiting for the close.
  if (etat == GST_WEBRTC_DATA_CHANNEL_STATE_CLOSED) in.canalFerme.notify_all();
  if (auto o = in.obs()) o->canal(nom, libelle, ordonne);
}

void surOuverture(GstWebRTCDataChannel* canal, gpointer d) { annoncerCanal(de(d), canal); }

// Reports "closed" without reading ready-state, since the bus handler calls this when the channel
// may not have changed state yet. It shares fermeAnnonce with annoncerCanal, so the close is
// announced only once.
void annoncerFermeture(Interne& in, GstWebRTCDataChannel* canal) {
  gchar* etiquette = nullptr;
  gboolean ordonne = TRUE;
  g_object_get(canal, "label", &etiquette, "ordered", &ordonne, nullptr);
  const std::string libelle = etiquette ? etiquette : "";
  g_free(etiquette);
  {
    std::lock_guard l(in.verrou);
    if (in.fermeAnnonce) return;
    in.fermeAnnonce = true;
  }
  in.canalFerme.notify_all();
  if (auto o = in.obs()) o->canal("closed", libelle, ordonne);
}

void surFermeture(GstWebRTCDataChannel* canal, gpointer d) { annoncerFermeture(de(d), canal); }

void surTexte(GstWebRTCDataChannel* canal, const gchar* texte, gpointer d) {
  // An observer that cannot keep the message has the channel closed.
  if (auto o = de(d).obs(); o && !o->message(texte ? texte : "", false)) gst_webrtc_data_channel_close(canal);
}

void surOctets(GstWebRTCDataChannel* canal, GBytes* octets, gpointer d) {
  gsize taille = 0;
  // Binary data is copied into a string, empty when no bytes came.
  const auto* p = octets ? static_cast<const char*>(g_bytes_get_data(octets, &taille)) : nullptr;
  if (auto o = de(d).obs(); o && !o->message(p ? std::string(p, taille) : std::string(), true))
    gst_webrtc_data_channel_close(canal);
}

void surTamponBas(GstWebRTCDataChannel* canal, gpointer d) {
  const Tampon t = de(d).mesurer(canal);
  if (auto o = de(d).obs()) o->tamponBas(t);
}

// The page's threshold plus the reserve: 0 becomes 1 MiB natively, and 64 KiB becomes 1 MiB plus
// 64 KiB.
void definirSeuil(GstWebRTCDataChannel* canal, std::uint64_t octets) {
  g_object_set(canal, "buffered-amount-low-threshold", static_cast<guint64>(octets + reserveTransportOctets), nullptr);
}

// A threshold of 0 makes the low-buffer signal fire when the native amount falls back to the
// reserve.
void suivreCanal(const Partage& interne, GstWebRTCDataChannel* canal) {
  definirSeuil(canal, 0);
  brancher(canal, "on-open", G_CALLBACK(surOuverture), interne);
  brancher(canal, "on-close", G_CALLBACK(surFermeture), interne);
  brancher(canal, "on-message-string", G_CALLBACK(surTexte), interne);
  brancher(canal, "on-message-data", G_CALLBACK(surOctets), interne);
  brancher(canal, "on-buffered-amount-low", G_CALLBACK(surTamponBas), interne);
}

// A channel opened by the peer becomes the connection's channel only if none exists and fermer has
// not started.
void surCanalDistant(GstElement*, GstWebRTCDataChannel* canal, gpointer d) {
  const Partage& interne = *static_cast<Partage*>(d);
  {
    std::lock_guard l(interne->verrou);
    if (interne->canal || interne->fermee) {
      // One channel per connection: later ones are closed rather than left to fill memory.
      gst_webrtc_data_channel_close(canal);
      return;
    }
    // The stored reference is the one the destructor releases.
    interne->canal = GST_WEBRTC_DATA_CHANNEL(g_object_ref(canal));
  }
  suivreCanal(interne, canal);
  // Reported now as well, since the channel may already be open before on-open is connected.
  annoncerCanal(*interne, canal);
}

// Nothing before a local description has been set.
std::optional<Description> lireDescriptionLocale(GstElement* webrtc) {
  GstWebRTCSessionDescription* d = nullptr;
  g_object_get(webrtc, "local-description", &d, nullptr);
  if (!d) return std::nullopt;
  Description description{d->type == GST_WEBRTC_SDP_TYPE_OFFER ? "offer" : "answer", texteSdp(d->sdp)};
  gst_webrtc_session_description_free(d);
  return description;
}

// Both the gathering-state change and each new candidate report the current state with the
// description that now holds the candidates.
void annoncerRassemblement(GstElement* webrtc, gpointer d) {
  GstWebRTCICEGatheringState etat;
  g_object_get(webrtc, "ice-gathering-state", &etat, nullptr);
  if (auto o = de(d).obs()) o->rassemblement(nomRassemblement(etat), lireDescriptionLocale(webrtc));
}

void surEtatRassemblement(GObject* webrtc, GParamSpec*, gpointer d) { annoncerRassemblement(GST_ELEMENT(webrtc), d); }

void surCandidat(GstElement* webrtc, guint, gchar*, gpointer d) { annoncerRassemblement(webrtc, d); }

void surEtatConnexion(GObject* webrtc, GParamSpec*, gpointer d) {
  GstWebRTCPeerConnectionState etat;
  g_object_get(webrtc, "connection-state", &etat, nullptr);
  if (auto o = de(d).obs()) o->connexion(nomConnexion(etat));
}

// The SCTP encoder may be waiting for room to send; tearing it down then would never return.
void interrompreEnvois(GstElement* webrtc) {
  // Walks every element nested in webrtcbin, looking for the SCTP encoder by its factory name.
  GstIterator* it = gst_bin_iterate_recurse(GST_BIN(webrtc));
  GValue element = G_VALUE_INIT;
  while (gst_iterator_next(it, &element) == GST_ITERATOR_OK) {
    auto* e = GST_ELEMENT(g_value_get_object(&element));
    GstElementFactory* f = gst_element_get_factory(e);
    if (f && g_strcmp0(GST_OBJECT_NAME(f), "sctpenc") == 0) {
      GstIterator* pads = gst_element_iterate_sink_pads(e);
      GValue pad = G_VALUE_INIT;
      while (gst_iterator_next(pads, &pad) == GST_ITERATOR_OK) {
        // flush-start makes the pad flush, so a push blocked while waiting for room returns.
        gst_pad_send_event(GST_PAD(g_value_get_object(&pad)), gst_event_new_flush_start());
        g_value_reset(&pad);
      }
      g_value_unset(&pad);
      gst_iterator_free(pads);
    }
    g_value_reset(&element);
  }
  g_value_unset(&element);
  gst_iterator_free(it);
}

// A peer that closes its whole connection aborts the association without closing its channel
// first; webrtcbin then only reports an error from its SCTP encoder. Any error leaves the channel
// unusable, so the page learns that it is closed.
GstBusSyncReply surMessage(GstBus*, GstMessage* message, gpointer d) {
  // Every message is dropped here, so none accumulates on the bus.
  if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_ERROR) return GST_BUS_DROP;
  // A weak_ptr: Interne owns the pipeline, which owns the bus, so a strong reference here would
  // keep Interne alive for good.
  if (auto interne = static_cast<std::weak_ptr<Interne>*>(d)->lock())
    if (GstWebRTCDataChannel* canal = interne->canalRef()) {
      annoncerFermeture(*interne, canal);
      g_object_unref(canal);
    }
  return GST_BUS_DROP;
}

// signal is the webrtcbin action, champ the reply field holding the description, and type the name
// given to the page.
Resultat<Description> creerDescription(Interne& in, const char* signal, const char* champ,
                                       const char* type) {
  if (in.estFermee()) return EchecPair{Erreur::ConnexionFermee, "connexion fermée"};
  Reponse r;
  g_signal_emit_by_name(in.webrtc, signal, nullptr, r.promesse);
  attendre(r);
  if (!r.erreur.empty()) return EchecPair{Erreur::Interne, r.erreur};
  GstWebRTCSessionDescription* d = nullptr;
  if (!r.structure() || !gst_structure_get(r.structure(), champ, GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &d, nullptr) || !d)
    return EchecPair{Erreur::Interne, "aucune description produite"};
  Description description{type, texteSdp(d->sdp)};
  gst_webrtc_session_description_free(d);
  return description;
}

Resultat<void> definirDescription(Interne& in, const char* signal, const Description& description) {
  // Checked first, so webrtcbin only sees a description that was fully validated.
  if (auto v = verifierDescription(description); !v) return v;
  if (in.estFermee()) return EchecPair{Erreur::ConnexionFermee, "connexion fermée"};
  GstSDPMessage* sdp = nullptr;
  // Parsing stops at the first NUL, which verifierDescription has already refused.
  gst_sdp_message_new_from_text(description.sdp.c_str(), &sdp);
  auto* d = gst_webrtc_session_description_new(
      description.type == "offer" ? GST_WEBRTC_SDP_TYPE_OFFER : GST_WEBRTC_SDP_TYPE_ANSWER, sdp);
  Reponse r;
  g_signal_emit_by_name(in.webrtc, signal, d, r.promesse);
  gst_webrtc_session_description_free(d);
  attendre(r);
  // Any failure, a timeout included, reaches the page as a refused description.
  if (!r.erreur.empty()) return EchecPair{Erreur::DescriptionRefusee, "description refusée : " + r.erreur};
  return {};
}

}  // namespace

Resultat<void> verifierDescription(const Description& description) {
  auto refus = [](const char* raison) { return EchecPair{Erreur::DescriptionRefusee, raison}; };
  if (description.type != "offer" && description.type != "answer")
    return refus("type de description inconnu");
  // The size limit is applied before any parsing.
  if (description.sdp.size() > tailleMaximaleSdpOctets) return refus("description trop longue");
  if (!description.sdp.starts_with("v=0")) return refus("description illisible : ce n'est pas du SDP");
  // webrtcbin is given the text up to its first NUL: what is checked must be all of it.
  if (description.sdp.find('\0') != std::string::npos) return refus("description illisible : caractère nul");
  GstSDPMessage* sdp = nullptr;
  gst_sdp_message_new(&sdp);
  const bool lu = gst_sdp_message_parse_buffer(reinterpret_cast<const guint8*>(description.sdp.data()),
                                               description.sdp.size(), sdp) == GST_SDP_OK;
  // At least one m= section is required; a parse failure gives the same refusal.
  const bool media = lu && gst_sdp_message_medias_len(sdp) > 0;
  gst_sdp_message_free(sdp);
  if (!media) return refus("description illisible : aucun flux");
  return {};
}

// stun:HOST or stun:HOST:PORT, HOST of letters, digits, dots and hyphens: read by hand, in one
// pass, and never longer than a host name can be.
std::optional<std::string> adresseStun(std::string_view url) {
  // The limit is "stun:", a 253-character host, then ":" and five digits, 264 characters in all.
  constexpr std::string_view schema = "stun:";
  constexpr std::size_t hoteMaximal = 253;
  constexpr std::size_t longueurMaximale = 5 + hoteMaximal + 6;
  if (url.size() > longueurMaximale || !url.starts_with(schema)) return std::nullopt;
  url.remove_prefix(schema.size());
  const auto deuxPoints = url.find(':');
  const std::string_view hote = url.substr(0, deuxPoints);
  const auto caractereHote = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
  };
  if (hote.empty() || hote.size() > hoteMaximal || !std::all_of(hote.begin(), hote.end(), caractereHote))
    return std::nullopt;
  int port = 3478;
  if (deuxPoints != std::string_view::npos) {
    const std::string_view chiffres = url.substr(deuxPoints + 1);
    // "stun:h:1:2" fails here, since "1:2" is not all digits; at most five digits always fit in
    // int for stoi.
    if (chiffres.empty() || chiffres.size() > 5 ||
        !std::all_of(chiffres.begin(), chiffres.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return std::nullopt;
    port = std::stoi(std::string(chiffres));
  }
  if (port < 1 || port > 65535) return std::nullopt;
  return "stun://" + std::string(hote) + ":" + std::to_string(port);
}

Resultat<std::unique_ptr<Connexion>> Connexion::ouvrir(const Configuration& configuration,
                                                       std::weak_ptr<Observateur> observateur) {
  initialiserGStreamer();
  auto interne = std::make_shared<Interne>();
  interne->observateur = std::move(observateur);
  interne->pipeline = gst_pipeline_new(nullptr);
  interne->webrtc = gst_element_factory_make("webrtcbin", nullptr);
  // If only webrtcbin exists, it is released here; it has no bin yet to own it.
  if (!interne->pipeline || !interne->webrtc) {
    if (interne->webrtc) gst_object_unref(interne->webrtc);
    return EchecPair{Erreur::WebrtcIndisponible, "webrtcbin indisponible"};
  }
  // From here the pipeline owns webrtcbin.
  gst_bin_add(GST_BIN(interne->pipeline), interne->webrtc);
  // max-bundle puts every stream on one transport; relay-only keeps ICE to relay candidates.
  g_object_set(interne->webrtc, "bundle-policy", GST_WEBRTC_BUNDLE_POLICY_MAX_BUNDLE,
               "ice-transport-policy",
               configuration.relaisSeulement ? GST_WEBRTC_ICE_TRANSPORT_POLICY_RELAY
                                             : GST_WEBRTC_ICE_TRANSPORT_POLICY_ALL,
               nullptr);
  if (configuration.serveurStun)
    g_object_set(interne->webrtc, "stun-server", configuration.serveurStun->c_str(), nullptr);

  GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(interne->pipeline));
  // The sync handler runs on the posting thread; its weak_ptr copy is deleted by the destroy
  // notify.
  gst_bus_set_sync_handler(bus, surMessage, new std::weak_ptr<Interne>(interne),
                           [](gpointer d) { delete static_cast<std::weak_ptr<Interne>*>(d); });
  gst_object_unref(bus);

  brancher(interne->webrtc, "notify::ice-gathering-state", G_CALLBACK(surEtatRassemblement), interne);
  brancher(interne->webrtc, "on-ice-candidate", G_CALLBACK(surCandidat), interne);
  brancher(interne->webrtc, "notify::connection-state", G_CALLBACK(surEtatConnexion), interne);
  brancher(interne->webrtc, "on-data-channel", G_CALLBACK(surCanalDistant), interne);

  // Made before PLAYING so that, on failure, its destructor runs fermer and tears the pipeline
  // down.
  auto connexion = std::unique_ptr<Connexion>(new Connexion(interne));
  if (gst_element_set_state(interne->pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
    return EchecPair{Erreur::WebrtcIndisponible, "webrtcbin indisponible"};
  return connexion;
}

Connexion::~Connexion() { fermer(); }

// The checks are made under the lock, the signal is emitted without it, and the channel is stored
// after reacquiring it.
Resultat<void> Connexion::creerCanal(const std::string& etiquette, bool ordonne) {
  {
    std::lock_guard l(interne_->verrou);
    if (interne_->fermee) return EchecPair{Erreur::ConnexionFermee, "connexion fermée"};
    if (interne_->canal) return EchecPair{Erreur::CanalDejaOuvert, "cette connexion a déjà son canal"};
  }
  GstStructure* options = gst_structure_new("options", "ordered", G_TYPE_BOOLEAN, ordonne, nullptr);
  GstWebRTCDataChannel* canal = nullptr;
  // The channel returned carries a reference, which becomes the one Interne holds.
  g_signal_emit_by_name(interne_->webrtc, "create-data-channel", etiquette.c_str(), options, &canal);
  gst_structure_free(options);
  if (!canal) return EchecPair{Erreur::CanalImpossible, "canal impossible à créer"};
  {
    std::lock_guard l(interne_->verrou);
    interne_->canal = canal;
  }
  // No announcement here: opening is reported by on-open.
  suivreCanal(interne_, canal);
  return {};
}

Resultat<Description> Connexion::creerOffre() {
  return creerDescription(*interne_, "create-offer", "offer", "offer");
}

Resultat<Description> Connexion::creerReponse() {
  return creerDescription(*interne_, "create-answer", "answer", "answer");
}

Resultat<void> Connexion::definirDescriptionLocale(const Description& description) {
  return definirDescription(*interne_, "set-local-description", description);
}

Resultat<void> Connexion::definirDescriptionDistante(const Description& description) {
  return definirDescription(*interne_, "set-remote-description", description);
}

std::optional<Description> Connexion::descriptionLocale() const {
  return lireDescriptionLocale(interne_->webrtc);
}

// The 16 MiB cap is compared with the native amount, reserve included: 15.9 MiB buffered plus a
// 200 KiB message is refused.
Resultat<Tampon> Connexion::envoyer(const std::string& texte) {
  GstWebRTCDataChannel* canal = interne_->canalRef();
  if (!canal) return EchecPair{Erreur::CanalAbsent, "aucun canal"};
  GstWebRTCDataChannelState etat;
  guint64 tampon = 0;
  g_object_get(canal, "ready-state", &etat, "buffered-amount", &tampon, nullptr);
  std::string erreur;
  Erreur code = Erreur::EnvoiImpossible;
  if (etat != GST_WEBRTC_DATA_CHANNEL_STATE_OPEN) {
    code = Erreur::CanalAbsent;
    erreur = "le canal n'est pas ouvert";
  } else if (tampon + texte.size() > fileEnvoiMaximaleOctets) {
    erreur = "file d'envoi pleine";
  } else if (GError* e = nullptr; !gst_webrtc_data_channel_send_string_full(canal, texte.c_str(), &e)) {
    erreur = e && e->message ? e->message : "envoi impossible";
    g_clear_error(&e);
  }
  // Measured whatever the outcome, but returned only on success.
  const Tampon apres = interne_->mesurer(canal);
  g_object_unref(canal);
  if (!erreur.empty()) return EchecPair{code, erreur};
  return apres;
}

// With no channel, reports 0 bytes with a fresh marque.
Tampon Connexion::tampon() const {
  GstWebRTCDataChannel* canal = interne_->canalRef();
  const Tampon t = interne_->mesurer(canal);
  if (canal) g_object_unref(canal);
  return t;
}

// Clamped to the send-queue cap; nothing happens without a channel.
void Connexion::definirSeuilTamponBas(std::uint64_t octets) {
  if (GstWebRTCDataChannel* canal = interne_->canalRef()) {
    definirSeuil(canal, std::min<std::uint64_t>(octets, fileEnvoiMaximaleOctets));
    g_object_unref(canal);
  }
}

void Connexion::fermerCanal() {
  if (GstWebRTCDataChannel* canal = interne_->canalRef()) {
    gst_webrtc_data_channel_close(canal);
    g_object_unref(canal);
  }
}

// Runs once: later calls, and the destructor after an explicit call, return here.
void Connexion::fermer() {
  {
    std::lock_guard l(interne_->verrou);
    if (interne_->fermee) return;
    interne_->fermee = true;
  }
  fermerCanal();
  {
    // Lets the closing reach the peer, which then sees the channel close at once.
    std::unique_lock l(interne_->verrou);
    // Waits only when the channel was announced open, at most 3 seconds; without the close in
    // time, the pause for the peer is skipped.
    if (interne_->ouvertAnnonce)
      if (interne_->canalFerme.wait_for(l, delaiFermetureMs, [this] { return interne_->fermeAnnonce; })) {
        // Our side is closed once our reset is sent; the peer's reset still needs an answer.
        l.unlock();
        std::this_thread::sleep_for(delaiReponseAuPair);
      }
  }
  // Must come before the pipeline's NULL state, which would otherwise wait on the blocked encoder.
  interrompreEnvois(interne_->webrtc);
  // Stops webrtcbin's threads; then no handler runs any more and the links can go.
  gst_element_set_state(interne_->pipeline, GST_STATE_NULL);
  // Disconnecting runs the closures' destroy notifies, dropping the handlers' hold on Interne.
  g_signal_handlers_disconnect_matched(interne_->webrtc, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr,
                                       reinterpret_cast<gpointer>(surCanalDistant), nullptr);
  for (auto f : {reinterpret_cast<gpointer>(surEtatRassemblement), reinterpret_cast<gpointer>(surCandidat),
                 reinterpret_cast<gpointer>(surEtatConnexion)})
    g_signal_handlers_disconnect_matched(interne_->webrtc, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr, f, nullptr);
  // The channel reference in Interne stays until the destructor releases it.
  if (GstWebRTCDataChannel* canal = interne_->canalRef()) {
    for (auto f : {reinterpret_cast<gpointer>(surOuverture), reinterpret_cast<gpointer>(surFermeture),
                   reinterpret_cast<gpointer>(surTexte), reinterpret_cast<gpointer>(surOctets),
                   reinterpret_cast<gpointer>(surTamponBas)})
      g_signal_handlers_disconnect_matched(canal, G_SIGNAL_MATCH_FUNC, 0, 0, nullptr, f, nullptr);
    g_object_unref(canal);
  }
}

}  // namespace orvel::pair
