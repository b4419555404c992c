// Destructive actions in lists take two clicks: the first arms the button ("Confirmer") for 6 seconds.
// The confirming click must come a moment after the arming one, so that a double-click never deletes.

export const LIBELLE_ARME = 'Confirmer';
export const DELAI_ARMEMENT_MS = 6000;
export const PAUSE_CONFIRMATION_MS = 500;

/** One armed key at a time for a whole screen; changing pane, kind or step disarms it. */
export class Armement {
  private cle: string | null = null;
  private armeA = 0;
  private minuterie: ReturnType<typeof setTimeout> | undefined;

  constructor(
    private readonly changement: () => void = () => {},
    private readonly delaiMs = DELAI_ARMEMENT_MS,
    private readonly maintenant: () => number = () => Date.now(),
  ) {}

  estArme(cle: string): boolean {
    return this.cle === cle;
  }

  /**
   * First click arms and returns false; a second click on the same key within the delay returns true.
   * A second click too soon after the first leaves the button armed.
   */
  cliquer(cle: string): boolean {
    if (this.cle === cle) {
      if (this.maintenant() - this.armeA < PAUSE_CONFIRMATION_MS) return false;
      this.desarmer();
      return true;
    }
    clearTimeout(this.minuterie);
    this.cle = cle;
    this.armeA = this.maintenant();
    this.minuterie = setTimeout(() => this.desarmer(), this.delaiMs);
    this.changement();
    return false;
  }

  desarmer(): void {
    clearTimeout(this.minuterie);
    if (this.cle === null) return;
    this.cle = null;
    this.changement();
  }
}

/** A button that runs its action on the second click, its label showing "Confirmer" while armed. */
export function boutonArme(bouton: HTMLButtonElement, action: () => void, delaiMs = DELAI_ARMEMENT_MS): HTMLButtonElement {
  const libelle = bouton.textContent ?? '';
  const armement = new Armement(() => {
    const arme = armement.estArme('bouton');
    bouton.textContent = arme ? LIBELLE_ARME : libelle;
    bouton.classList.toggle('arme', arme);
  }, delaiMs);
  bouton.addEventListener('click', () => {
    if (armement.cliquer('bouton')) action();
  });
  return bouton;
}
