import { sansAccents } from '../../../src/commun/texte';

// Forms of the referential's codes and of migration keys, built on the shared search form
// (`sansAccents`) and kept apart from the name comparison on purpose: merging them would change
// search matches and the keys under which old records are merged.

/** Compact form: only a–z, digits and the full stop of the search form. */
export function squash(s: string): string {
  return sansAccents(s).replace(/[^a-z0-9.]/g, '');
}

/** Key under which migrations merge old records: the search form, trimmed. */
export function normMigration(s: unknown): string {
  return sansAccents(typeof s === 'string' ? s : s == null ? '' : String(s)).trim();
}

/** Name cleaning: a hyphen between two capitals goes ("PROFESSIONNALISA-TION"), then trimmed. */
export function tidy(s: string): string {
  return String(s ?? '').replace(/(?<=[A-ZÀ-Ý])-(?=[A-ZÀ-Ý])/g, '').trim();
}
