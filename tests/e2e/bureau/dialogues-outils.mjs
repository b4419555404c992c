// What the desktop tests of the file dialogs share: the byte upload as the interface makes it,
// and answering the real GTK dialogs under Xvfb with xdotool.
import { execFileSync } from 'node:child_process';

const attendre = (ms) => new Promise((r) => setTimeout(r, ms));

// Sends bytes as the interface does: through orvelHote.invoquerOctets, the name percent-encoded.
// The call is only started here; `resultat()` waits for its answer (a dialog may be showing).
export async function lancerEnregistrement(app, octets, nomPropose) {
  const cle = `appel${Math.random().toString(36).slice(2)}`;
  await app.driver.executeScript(
    `const [cle, base64, nom] = arguments;
     const octets = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
     const entetes = nom === null ? {} : { 'x-nom-fichier': encodeURIComponent(nom) };
     window[cle] = window.orvelHote.invoquerOctets('enregistrer_fichier', octets, entetes)
       .then((r) => ({ resultat: r }), (e) => ({ rejet: e instanceof Error ? { erreur: e.message } : e }));`,
    cle,
    Buffer.from(octets).toString('base64'),
    nomPropose,
  );
  return {
    resultat: () =>
      app.driver.executeAsyncScript(`const [cle, fini] = arguments; window[cle].then(fini);`, cle),
  };
}

export function xdotool(affichage, ...args) {
  return execFileSync('xdotool', args, { env: { ...process.env, DISPLAY: affichage }, encoding: 'utf8' });
}

export async function attendreDialogue(affichage) {
  const fin = Date.now() + 20_000;
  while (Date.now() < fin) {
    try {
      const [id] = xdotool(affichage, 'search', '--onlyvisible', '--name', '^orvel$').split('\n').filter(Boolean);
      if (id) return id;
    } catch {} // nothing visible yet
    await attendre(100);
  }
  throw new Error('le dialogue ne s’est pas ouvert');
}

// Without a window manager a window gets the keyboard only when asked; the dialog needs a moment
// after it shows before it takes keys.
export async function donnerLeClavier(affichage, fenetre) {
  await attendre(1000);
  for (let essai = 0; essai < 50; essai++) {
    xdotool(affichage, 'windowfocus', fenetre);
    if (xdotool(affichage, 'getwindowfocus').trim() === fenetre) return;
    await attendre(100);
  }
  throw new Error('le dialogue ne prend pas le clavier');
}
