// The same first message as the reference's, sent from a file: the host's policy allows no inline script.
window.webkit.messageHandlers.orvel.postMessage('{"commande":"etat"}');
