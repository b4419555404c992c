// A page-given session description: refused with the description code and a reason, or accepted
// only with a known type, an SDP text within the bound, and at least one media that GStreamer reads.
#include <gst/sdp/sdp.h>

#include "pair/connexion.hpp"
#include "verifier.hpp"

using namespace orvel;
using fuzz::verifier;

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* donnees, std::size_t taille) {
  if (taille == 0) return 0;
  static const char* const types[] = {"offer", "answer", "pranswer", "", "Offer"};
  pair::Description description{types[donnees[0] % 5], std::string(fuzz::texte(donnees + 1, taille - 1))};
  const auto verifiee = pair::verifierDescription(description);
  if (!verifiee) {
    verifier(verifiee.erreur().code == Erreur::DescriptionRefusee && !verifiee.erreur().detail.empty());
    return 0;
  }
  verifier(description.type == "offer" || description.type == "answer");
  verifier(description.sdp.starts_with("v=0"));
  // What webrtcbin will be given: the text read up to its first NUL.
  GstSDPMessage* sdp = nullptr;
  gst_sdp_message_new_from_text(description.sdp.c_str(), &sdp);
  verifier(sdp != nullptr && gst_sdp_message_medias_len(sdp) > 0);
  gst_sdp_message_free(sdp);
  return 0;
}
