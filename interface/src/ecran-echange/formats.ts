// Dates as the exchange dialogs show them, in French.
const courte = new Intl.DateTimeFormat('fr-FR', { dateStyle: 'short', timeStyle: 'short' });
const longue = new Intl.DateTimeFormat('fr-FR', { day: 'numeric', month: 'long', year: 'numeric' });

export const dateInconnue = 'date inconnue';

/** An ISO instant as "14/03/2025 10:26" in local time, or "date inconnue". */
export function dateHeureCourte(instant: string): string {
  const d = instant === '' ? null : new Date(instant);
  return d && !Number.isNaN(d.getTime()) ? courte.format(d) : dateInconnue;
}

/** A journal stamp: its date and time, then its author when there is one. */
export function texteTampon(le: string, par: string): string {
  return dateHeureCourte(le) + (par !== '' ? ', par ' + par : '');
}

/** A calendar date "2025-03-14" as "14 mars 2025", taken at local noon so no time zone moves it. */
export function dateLongue(jour: string): string {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(jour);
  if (!m) return dateInconnue;
  const d = new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3]), 12);
  if (d.getMonth() !== Number(m[2]) - 1) return dateInconnue; // 2025-02-30 and the like
  return longue.format(d);
}
