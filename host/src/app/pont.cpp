#include "app/pont.hpp"

#include "app/pont_script.hpp"

namespace orvel::app {

struct Pont {
  static Executeur& executeur(Application& a) { return *a.executeur_; }
  static void noterCommande(Application& a) {
    if (!a.tracerPremiereCommande_) return;
    a.tracerPremiereCommande_ = false;
    g_printerr("premiere-commande\n");
  }
};

namespace {

// The answer's envelope, handed back on the main thread.
Executeur::Rappel surFilPrincipal(std::function<void(std::string)> surReponse) {
  return [surReponse = std::move(surReponse)](Reponse r) {
    auto* texte = new std::string(r.texteEnveloppe());
    auto* rappel = new std::function<void(std::string)>(surReponse);
    struct Livraison { std::string* texte; std::function<void(std::string)>* rappel; };
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer d) -> gboolean {
          auto* l = static_cast<Livraison*>(d);
          (*l->rappel)(std::move(*l->texte));
          return G_SOURCE_REMOVE;
        },
        new Livraison{texte, rappel},
        [](gpointer d) {
          auto* l = static_cast<Livraison*>(d);
          delete l->texte;
          delete l->rappel;
          delete l;
        });
  };
}

}  // namespace

void soumettreAppel(Application& application, std::string nom, json arguments,
                    std::optional<Corps> corps, std::function<void(std::string)> surReponse) {
  Pont::executeur(application)
      .soumettre(std::move(nom), std::move(arguments), std::move(corps), surFilPrincipal(std::move(surReponse)));
}

namespace {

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
  Pont::executeur(*application)
      .soumettreMessage(std::move(message), surFilPrincipal([reponse, contexteJs](std::string texte) {
                          JSCValue* v = jsc_value_new_string(contexteJs, texte.c_str());
                          webkit_script_message_reply_return_value(reponse, v);
                          g_object_unref(v);
                          g_object_unref(contexteJs);
                          webkit_script_message_reply_unref(reponse);
                        }));
  return TRUE;
}

}  // namespace

void installerPont(Application& application, WebKitUserContentManager* contenu) {
  webkit_user_content_manager_register_script_message_handler_with_reply(contenu, "orvel", nullptr);
  g_signal_connect(contenu, "script-message-with-reply-received::orvel", G_CALLBACK(surMessage),
                   &application);
  WebKitUserScript* script = webkit_user_script_new(
      scriptPont, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
      nullptr, nullptr);
  webkit_user_content_manager_add_script(contenu, script);
  webkit_user_script_unref(script);
}

}  // namespace orvel::app
