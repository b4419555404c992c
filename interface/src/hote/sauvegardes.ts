// The backups as the host lists them. The list is trusted only whole: one malformed element and
// none of it is shown.

export type NatureSauvegarde = 'quotidienne' | 'avant-restauration';

export interface Sauvegarde {
  nom: string;
  nature: NatureSauvegarde;
  /** A calendar date (daily copy) or a UTC instant to the second (state set aside). */
  horodatage: string;
  taille: number;
}

const formeDate = /^(\d{4})-(\d{2})-(\d{2})$/;
const formeInstant = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})Z$/;

// A real day and time, so that formatting the label cannot fail.
function existe(m: RegExpMatchArray): boolean {
  const [an, mois, jour, h = 0, min = 0, s = 0] = m.slice(1).map(Number) as number[];
  const d = new Date(Date.UTC(an!, mois! - 1, jour!, h, min, s));
  return d.getUTCFullYear() === an && d.getUTCMonth() === mois! - 1 && d.getUTCDate() === jour && h < 24 && min < 60 && s < 60;
}

function lireUne(valeur: unknown): Sauvegarde | null {
  if (typeof valeur !== 'object' || valeur === null || Array.isArray(valeur)) return null;
  const { nom, nature, horodatage, taille } = valeur as Record<string, unknown>;
  if (typeof nom !== 'string' || nom === '' || typeof horodatage !== 'string') return null;
  if (typeof taille !== 'number' || !Number.isSafeInteger(taille) || taille < 0) return null;
  const forme = nature === 'quotidienne' ? formeDate : nature === 'avant-restauration' ? formeInstant : null;
  const m = forme && horodatage.match(forme);
  if (!m || !existe(m)) return null;
  return { nom, nature: nature as NatureSauvegarde, horodatage, taille };
}

/** The host's list, or null when it is not an array of well-formed descriptors. */
export function lireSauvegardes(valeur: unknown): Sauvegarde[] | null {
  if (!Array.isArray(valeur)) return null;
  const liste: Sauvegarde[] = [];
  for (const element of valeur) {
    const s = lireUne(element);
    if (!s) return null;
    liste.push(s);
  }
  return liste;
}
