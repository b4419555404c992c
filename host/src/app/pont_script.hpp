#pragma once

namespace orvel::app {

// Installed before any page script: window.orvelHote over the script-message bridge, the
// byte-body POST to the application's own scheme, and host events.
inline constexpr const char* scriptPont = R"JS(
(() => {
  'use strict';
  const canal = window.webkit.messageHandlers.orvel;
  const ecouteurs = new Map();
  const deballer = (texte) => {
    const enveloppe = JSON.parse(texte);
    if (Object.prototype.hasOwnProperty.call(enveloppe, 'resultat')) return enveloppe.resultat;
    if (Object.prototype.hasOwnProperty.call(enveloppe, 'rejet')) throw enveloppe.rejet;
    throw new Error(enveloppe.refus);
  };
  const versOctets = async (octets) => {
    if (octets instanceof ArrayBuffer) return octets;
    if (ArrayBuffer.isView(octets))
      return octets.buffer.slice(octets.byteOffset, octets.byteOffset + octets.byteLength);
    if (octets instanceof Blob) return await octets.arrayBuffer();
    throw new TypeError('octets attendus (ArrayBuffer ou Uint8Array)');
  };
  const hote = {
    invoquer(nom, args) {
      return canal.postMessage(JSON.stringify({ nom: String(nom), arguments: args === undefined ? null : args }))
        .then(deballer);
    },
    async invoquerOctets(nom, octets, entetes) {
      const corps = await versOctets(octets);
      const reponse = await fetch('/__hote/' + encodeURIComponent(String(nom)), {
        method: 'POST',
        body: corps,
        headers: Object.assign({ 'content-type': 'application/octet-stream' }, entetes || {}),
      });
      return deballer(await reponse.text());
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
