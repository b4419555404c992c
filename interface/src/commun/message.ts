import { html, nothing } from 'lit-html';

/** A line for a section's outcome: hidden until used, plain or in the error style. */
export interface Message {
  texte: string;
  erreur?: boolean;
}

export function ligneMessage(message: Message | undefined, role: 'status' | 'alert' = 'status', classe = 'message') {
  return html`<p class="${classe}${message?.erreur ? ' erreur' : ''}" role=${role} ?hidden=${!message}>${message?.texte ?? nothing}</p>`;
}

/** Form fields by name, as typed. */
export function champ(formulaire: HTMLFormElement, nom: string): string {
  const element = formulaire.elements.namedItem(nom);
  return element instanceof HTMLInputElement ? element.value : '';
}

/**
 * The submit rule: an enabled button is disabled while the action runs and enabled again after,
 * whatever happens; a second press meanwhile sends nothing.
 */
export async function soumettreAvecBouton(e: Event, action: () => Promise<void>): Promise<void> {
  e.preventDefault();
  const formulaire = e.currentTarget as HTMLFormElement;
  const bouton = formulaire.querySelector<HTMLButtonElement>('button[type="submit"]');
  if (!bouton || bouton.disabled) return;
  bouton.disabled = true;
  try {
    await action();
  } finally {
    bouton.disabled = false;
  }
}

/**
 * The message for the first required field left empty or unticked, which takes the focus; null when
 * none is. Forms say it themselves (novalidate): the engine's own tooltip follows the system's
 * language and is gone as soon as the pointer moves.
 */
export function champRequisManquant(formulaire: HTMLFormElement): string | null {
  for (const element of formulaire.querySelectorAll<HTMLInputElement>('input[required]')) {
    const caseACocher = element.type === 'checkbox';
    if (caseACocher ? element.checked : element.value !== '') continue;
    element.focus();
    const libelle = (element.closest('label')?.textContent ?? '').trim();
    return caseACocher ? `Cochez « ${libelle} » pour continuer.` : `Remplissez le champ « ${libelle} ».`;
  }
  return null;
}
