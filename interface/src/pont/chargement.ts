// Loads the assessment screens' own script and waits until it has run.
import { apresImage } from '../commun/apres-image';

export const adresseScript = '/heritage/application/application.js';
export const adresseStyle = '/heritage/application/application.css';

export class EchecChargement extends Error {
  constructor() {
    super("le script de l'interface n'a pas pu être chargé");
    this.name = 'EchecChargement';
  }
}

// A script that throws while it runs still fires `load`: its error reaches the window, with the
// address of the module (or of one it imports) it came from.
const dossierEcrans = adresseScript.slice(0, adresseScript.lastIndexOf('/') + 1);

export function chargerEcransEvaluation(): Promise<void> {
  return new Promise((fini, echec) => {
    let erreur: Error | null = null;
    const surErreur = (e: ErrorEvent) => {
      if (erreur || !e.filename.includes(dossierEcrans)) return;
      erreur = e.error instanceof Error ? e.error : new Error(e.message || "le script de l'interface s'est arrêté sur une erreur");
    };
    window.addEventListener('error', surErreur);
    const script = document.createElement('script');
    script.type = 'module'; // built as a module, like the rest of the interface
    script.src = adresseScript;
    script.addEventListener('load', () => {
      window.removeEventListener('error', surErreur);
      if (erreur) echec(erreur);
      // The shell's panels are wired once the screens' first frame is out, and the one after it, where
      // the list of saved assessments read after the first shows: their reads of the school must hold
      // back neither.
      else apresImage(() => apresImage(fini));
    });
    script.addEventListener('error', () => {
      window.removeEventListener('error', surErreur);
      echec(new EchecChargement());
    });
    // For the load benchmark: what fetching, compiling and evaluating the script costs before it starts.
    performance.mark('orvel-ecrans-demande');
    document.body.append(script);
  });
}

