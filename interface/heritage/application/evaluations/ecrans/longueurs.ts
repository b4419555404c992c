// Length caps of the wizard's free-text fields: far above what a teacher writes, low enough that
// a stray paste cannot make a record or a document unmanageable. Older, longer texts are kept.
export const LONGUEUR_MAX = {
  titre: 200,
  consignes: 4000,
  livrable: 80,
  formulation: 600,
  observation: 600,
  appreciation: 3000,
} as const;
