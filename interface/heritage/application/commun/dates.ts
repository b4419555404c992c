// Stored dates are ISO calendar dates; school years and displayed dates are local, the dates written
// into records (validation, assessment dates) are UTC calendar dates.

const DATE_ISO = /^(\d{4})-(\d{2})-(\d{2})$/;

/** A "YYYY-MM-DD" text read as a local calendar date at noon; other texts as the platform reads them. */
export function dateLocale(valeur: string | Date | undefined | null): Date | null {
  if (valeur instanceof Date) return Number.isNaN(valeur.getTime()) ? null : valeur;
  if (typeof valeur !== 'string' || valeur.trim() === '') return null;
  const m = DATE_ISO.exec(valeur.trim());
  if (m) {
    const d = new Date(Number(m[1]), Number(m[2]) - 1, Number(m[3]), 12);
    return d.getMonth() === Number(m[2]) - 1 ? d : null;
  }
  const d = new Date(valeur);
  return Number.isNaN(d.getTime()) ? null : d;
}

/** Today's UTC calendar date, "YYYY-MM-DD". */
export function aujourdhuiISO(maintenant: Date = new Date()): string {
  return maintenant.toISOString().slice(0, 10);
}

/** French long form, "14 décembre 2026"; a text that is not a date comes back unchanged. */
export function frDate(iso: string): string {
  const m = typeof iso === 'string' ? DATE_ISO.exec(iso.trim()) : null;
  const d = m ? dateLocale(iso) : null;
  if (!d) return iso;
  return d.toLocaleDateString('fr-FR', { day: 'numeric', month: 'long', year: 'numeric' });
}
