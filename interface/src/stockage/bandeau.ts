// The banner that says the latest changes are not in the vault; it stays until a save succeeds.
import { messageErreur } from '../hote/erreurs';
import type { Issue } from './planificateur';

export function rapportEnregistrement(issue: Issue): void {
  let bandeau = document.querySelector<HTMLElement>('.bandeau-enregistrement');
  if (issue.ok) return bandeau?.remove();
  if (!bandeau) {
    bandeau = document.createElement('div');
    bandeau.className = 'bandeau-enregistrement';
    bandeau.setAttribute('role', 'alert');
    document.body.prepend(bandeau);
  }
  bandeau.textContent = 'Vos dernières modifications ne sont pas enregistrées. ' + messageErreur(issue.erreur);
}
