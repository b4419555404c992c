// The window-close request: the window closes once everything is saved, or when the teacher
// chooses to close without the last changes.
import type { ChoixFermeture } from '../stockage/bandeau';
import type { Issue } from '../stockage/planificateur';

export interface ContexteFermeture {
  vider: () => Promise<Issue>;
  fermer: () => Promise<void>;
  proposer: (erreur: unknown, choix: ChoixFermeture) => void;
}

export function creerFermeture(c: ContexteFermeture): () => Promise<void> {
  let enCours = false;
  const tenter = async (): Promise<void> => {
    const issue = await c.vider();
    if (issue.ok) return c.fermer();
    c.proposer(issue.erreur, { reessayer: tenter, fermerQuandMeme: c.fermer });
  };
  // A second request while the first is saving is left to the first one's outcome.
  return async () => {
    if (enCours) return;
    enCours = true;
    try {
      await tenter();
    } finally {
      enCours = false;
    }
  };
}
