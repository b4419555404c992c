// Short confirmations: one transient message at a time, for 3.2 seconds.

export const DUREE_MESSAGE_MS = 3200;

export function message(texte: string, racine: HTMLElement = document.body, dureeMs = DUREE_MESSAGE_MS): HTMLElement {
  // A replaced message's own timer then removes an element that is already gone.
  racine.querySelector(':scope > .message-bref')?.remove();
  const boite = document.createElement('div');
  boite.className = 'message-bref';
  boite.setAttribute('role', 'status');
  boite.textContent = texte;
  racine.append(boite);
  setTimeout(() => boite.remove(), dureeMs);
  return boite;
}
