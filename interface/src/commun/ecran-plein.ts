// The full-window container of the vault and identity screens, placed before everything else.
export function ouvrirEcranPlein(): HTMLElement {
  const conteneur = document.createElement('div');
  conteneur.className = 'ecran-coffre';
  document.body.prepend(conteneur);
  return conteneur;
}

export function focaliserPremierChamp(conteneur: HTMLElement): void {
  conteneur.querySelector<HTMLElement>('input, button:not([disabled])')?.focus();
}
