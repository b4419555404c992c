#pragma once

namespace orvel::app {

// Installed before any page script: window.orvelHote and host events. A small call travels as a
// script message with reply; a large one, or one whose answer may be megabytes, as the body of a
// POST to the application's own scheme and its answer as the response body, which carry bytes
// far faster than script values. `@COMMANDES@` is the JSON list of the latter commands.
inline constexpr const char* scriptPont = R"JS(
(() => {
  'use strict';
  const canal = window.webkit.messageHandlers.orvel;
  const parCorps = new Set(@COMMANDES@);
  // Above this many code units a call goes as a request body.
  const seuilCorps = 65536;
  const ecouteurs = new Map();
  const deballer = (texte) => {
    const enveloppe = JSON.parse(texte);
    if (Object.prototype.hasOwnProperty.call(enveloppe, 'resultat')) return enveloppe.resultat;
    if (Object.prototype.hasOwnProperty.call(enveloppe, 'rejet')) throw enveloppe.rejet;
    throw new Error(enveloppe.refus);
  };
  // Only an answer of the host itself counts: anything else, or a cut body, is a failure.
  const poster = async (chemin, corps, entetes) => {
    const reponse = await fetch(chemin, { method: 'POST', body: corps, headers: entetes, referrerPolicy: 'same-origin' });
    if (!reponse.ok) throw new Error('appel refusé par l’hôte (' + reponse.status + ')');
    // A large result comes as the body itself, its type saying so; anything else in its envelope.
    if ((reponse.headers.get('content-type') || '').includes('contenu=resultat')) return await reponse.json();
    return deballer(await reponse.text());
  };
  const versOctets = async (octets) => {
    if (octets instanceof ArrayBuffer) return octets;
    if (ArrayBuffer.isView(octets))
      return octets.buffer.slice(octets.byteOffset, octets.byteOffset + octets.byteLength);
    if (octets instanceof Blob) return await octets.arrayBuffer();
    throw new TypeError('octets attendus (ArrayBuffer ou Uint8Array)');
  };
  const hote = {
    async invoquer(nom, args) {
      const texte = JSON.stringify({ nom: String(nom), arguments: args === undefined ? null : args });
      if (texte.length > seuilCorps || parCorps.has(String(nom)))
        return poster('/__appel', texte, { 'content-type': 'application/json' });
      return deballer(await canal.postMessage(texte));
    },
    async invoquerOctets(nom, octets, entetes) {
      const corps = await versOctets(octets);
      return poster('/__hote/' + encodeURIComponent(String(nom)), corps,
        Object.assign({ 'content-type': 'application/octet-stream' }, entetes || {}));
    },
    ecouter(evenement, rappel) {
      const nom = String(evenement);
      if (!ecouteurs.has(nom)) ecouteurs.set(nom, new Set());
      const entree = { rappel };
      ecouteurs.get(nom).add(entree);
      return () => { ecouteurs.get(nom)?.delete(entree); };
    },
  };
  Object.defineProperty(window, 'orvelHote', { value: Object.freeze(hote), enumerable: true });
  // The host calls this to deliver an event; it answers how many listeners took it.
  Object.defineProperty(window, '__orvelEvenement', {
    value: (nom, donnees) => {
      const liste = [...(ecouteurs.get(nom) || [])];
      for (const { rappel } of liste) {
        try { rappel(donnees); } catch (e) { console.error(e); }
      }
      return liste.length;
    },
  });
})();
)JS";

}  // namespace orvel::app
