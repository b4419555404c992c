import { estInvisible } from '../etablissement/saisies';

// The name of the evaluation field filled for each assessment line.

export const CRIT_DEFAUT = 'Compétence opérationnelle';

export const CRIT_PRESETS = [
  'Critère observable',
  'Critère opérationnel',
  'Compétence opérationnelle',
  'Attendu',
  'Indicateur de réussite',
] as const;

export const AUTRE = 'Autre…';

/** The effective name: the stored one trimmed, or the default when it is missing, blank or invisible. */
export function critLabel(prefs: { critLabel?: unknown }): string {
  const t = typeof prefs.critLabel === 'string' ? prefs.critLabel.trim() : '';
  return t && !estInvisible(t) ? t : CRIT_DEFAUT;
}

/** The choice shown: a proposed name when the effective name is one, else "Autre…". */
export function choixVocabulaire(prefs: { critLabel?: unknown }): string {
  const nom = critLabel(prefs);
  return (CRIT_PRESETS as readonly string[]).includes(nom) ? nom : AUTRE;
}
