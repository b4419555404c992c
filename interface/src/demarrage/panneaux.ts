// The shell's own header buttons.
import { ouvrirCompte } from '../identite/compte';
import { ouvrirAdresse, versionApplication } from '../hote/services';
import type { ContextePanneaux } from './demarrage';

export function brancherBoutonCompte(c: ContextePanneaux): void {
  const bouton = document.getElementById('bouton-compte');
  if (!bouton) return;
  bouton.hidden = false;
  bouton.addEventListener('click', () =>
    ouvrirCompte({
      acces: c.acces,
      changerMotDePasse: (ancien, nouveau) => c.coffre.changerMotDePasse(ancien, nouveau),
      version: () => versionApplication(c.hote),
      ouvrirAdresse: (adresse) => ouvrirAdresse(c.hote, adresse),
      demarrerParcours: (id) => c.demarrerParcours(id),
      agentUtilisateur: navigator.userAgent,
    }),
  );
}
