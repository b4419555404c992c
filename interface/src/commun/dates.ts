// Calendar dates as the teacher lives them: in the computer's time zone.
const deux = (n: number) => String(n).padStart(2, '0');

/** Year-month-day of the local calendar (not of UTC). */
export function dateLocale(instant: Date): string {
  return `${instant.getFullYear()}-${deux(instant.getMonth() + 1)}-${deux(instant.getDate())}`;
}

/** "2026-07-01" → "01/07/2026". */
export function dateCourte(iso: string): string {
  const [an, mois, jour] = iso.split('-');
  return `${jour}/${mois}/${an}`;
}
