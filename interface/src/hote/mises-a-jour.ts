// The host's updater: the check, and the install that restarts the application.
import type { Hote } from './hote';

export type Verification =
  | { issue: 'a-jour' }
  | { issue: 'disponible'; version: string; notes: string }
  | { issue: 'impossible' };

/** Never fails: any failure or answer of another shape is "impossible". */
export async function verifierMiseAJour(hote: Hote): Promise<Verification> {
  let reponse: unknown;
  try {
    reponse = await hote.invoquer('verifier_mise_a_jour');
  } catch {
    return { issue: 'impossible' };
  }
  if (typeof reponse !== 'object' || reponse === null) return { issue: 'impossible' };
  const { issue, version, notes } = reponse as Record<string, unknown>;
  if (issue === 'a-jour') return { issue };
  if (issue === 'disponible' && typeof version === 'string' && version.trim() !== '')
    return { issue, version, notes: typeof notes === 'string' ? notes : '' };
  return { issue: 'impossible' };
}

/**
 * "installee": the application restarts shortly; "gestionnaire-de-paquets": the system installed
 * ORVEL, its release page was opened instead. Any failure rejects.
 */
export async function installerMiseAJour(hote: Hote): Promise<'installee' | 'gestionnaire-de-paquets'> {
  const reponse = await hote.invoquer('installer_mise_a_jour');
  const issue = typeof reponse === 'object' && reponse !== null ? (reponse as { issue?: unknown }).issue : undefined;
  if (issue === 'installee' || issue === 'gestionnaire-de-paquets') return issue;
  throw new Error('réponse inattendue du programme de mise à jour');
}
