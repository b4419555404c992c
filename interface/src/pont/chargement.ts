// Loads the assessment screens' own script and waits until it has run.
export const adresseScript = '/heritage/application/application.js';
export const adresseStyle = '/heritage/application/application.css';

export class EchecChargement extends Error {
  constructor() {
    super("le script de l'interface n'a pas pu être chargé");
    this.name = 'EchecChargement';
  }
}

export function chargerEcransEvaluation(): Promise<void> {
  return new Promise((fini, echec) => {
    const script = document.createElement('script');
    script.type = 'module'; // built as a module, like the rest of the interface
    script.src = adresseScript;
    script.addEventListener('load', () => fini());
    script.addEventListener('error', () => echec(new EchecChargement()));
    document.body.append(script);
  });
}
