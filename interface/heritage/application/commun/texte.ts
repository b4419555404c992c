// Three normalisations with different uses; they are kept apart on purpose, since merging them would
// change search matches and the keys under which old records are merged.

const MARQUES_COMBINANTES = /[\u0300-\u036f]/g;

/** Search form: lower case, accents removed; blanks kept as they are. */
export function norm(s: string): string {
  return String(s ?? '').toLowerCase().normalize('NFD').replace(MARQUES_COMBINANTES, '');
}

/** Compact form: only a–z, digits and the full stop of the search form. */
export function squash(s: string): string {
  return norm(s).replace(/[^a-z0-9.]/g, '');
}

/** Key under which migrations merge old records: the search form, trimmed. */
export function normMigration(s: unknown): string {
  return norm(typeof s === 'string' ? s : s == null ? '' : String(s)).trim();
}

/** Comparison of names: the search form with blank runs collapsed and trimmed. */
export function normNom(s: string): string {
  return resserrer(norm(s));
}

/** Blank runs to one space, trimmed. */
export function resserrer(s: string): string {
  return String(s ?? '').replace(/\s+/g, ' ').trim();
}

/** Name cleaning: a hyphen between two capitals goes ("PROFESSIONNALISA-TION"), then trimmed. */
export function tidy(s: string): string {
  return String(s ?? '').replace(/(?<=[A-ZÀ-Ý])-(?=[A-ZÀ-Ý])/g, '').trim();
}
