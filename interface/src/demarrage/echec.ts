/** The start-up stopped: say why at the very top of the page. */
export function signalerEchecDemarrage(erreur: unknown): void {
  const paragraphe = document.createElement('p');
  paragraphe.className = 'echec-demarrage';
  paragraphe.setAttribute('role', 'alert');
  const raison = erreur instanceof Error ? erreur.message : String(erreur);
  paragraphe.textContent = "ORVEL n'a pas pu démarrer : " + raison;
  document.body.prepend(paragraphe);
}
