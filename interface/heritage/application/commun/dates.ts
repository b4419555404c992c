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

const deux = (n: number) => String(n).padStart(2, '0');

/** "2026-09-14" → "14/09/2026", as the date fields show it; other texts give "". */
export function dateCourteFr(iso: string | undefined | null): string {
  const m = typeof iso === 'string' ? DATE_ISO.exec(iso.trim()) : null;
  return m && dateLocale(iso) ? `${m[3]}/${m[2]}/${m[1]}` : '';
}

/**
 * What a teacher types in a date field, as an ISO date: "14/09/2026", "14/9/26", "14.09.2026",
 * "14-09-2026", or a pasted "2026-09-14". "" for an empty field, null for anything else, an
 * impossible day (31/02) or a year outside 1900-2999 included.
 */
export function lireDateFr(texte: string): string | '' | null {
  const t = texte.trim();
  if (t === '') return '';
  let jour: number, mois: number, an: number;
  const iso = DATE_ISO.exec(t);
  const fr = /^(\d{1,2})[/.-](\d{1,2})[/.-](\d{2}|\d{4})$/.exec(t);
  if (iso) [an, mois, jour] = [Number(iso[1]), Number(iso[2]), Number(iso[3])];
  else if (fr) [jour, mois, an] = [Number(fr[1]), Number(fr[2]), fr[3]!.length === 2 ? 2000 + Number(fr[3]) : Number(fr[3])];
  else return null;
  if (an < 1900 || an > 2999) return null;
  const resultat = `${an}-${deux(mois)}-${deux(jour)}`;
  return dateLocale(resultat) && mois >= 1 && mois <= 12 && jour >= 1 ? resultat : null;
}
