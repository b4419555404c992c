// Short confirmations: one transient message at a time, for 3.2 seconds. Without a place of its
// own it goes to the notice area, which stays in view above the footer however long the page;
// given a place (a dialog, a panel), it shows there, beside the control that acted.

export const DUREE_MESSAGE_MS = 3200;

function zoneMessages(): HTMLElement {
  let zone = document.getElementById('zone-messages');
  if (!zone) {
    zone = document.createElement('div');
    zone.id = 'zone-messages';
    zone.className = 'zone-messages';
    // Present before any message, so that screen readers announce each one.
    zone.setAttribute('role', 'status');
    zone.setAttribute('aria-live', 'polite');
    document.body.append(zone);
  }
  return zone;
}

export function message(texte: string, racine: HTMLElement = document.body, dureeMs = DUREE_MESSAGE_MS): HTMLElement {
  const zone = racine === document.body ? zoneMessages() : racine;
  // A replaced message's own timer then removes an element that is already gone.
  zone.querySelector(':scope > .message-bref')?.remove();
  const boite = document.createElement('div');
  boite.className = 'message-bref';
  if (zone === racine) boite.setAttribute('role', 'status');
  boite.textContent = texte;
  zone.append(boite);
  setTimeout(() => boite.remove(), dureeMs);
  return boite;
}
