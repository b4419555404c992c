// Promotions may share a name or a short name: where they are offered side by side, each must read differently.
import { libellesDistincts } from '../etablissement/saisies';

/** The labels, with the full name added to a shared short label, then a number to those still alike. */
export function departager<T>(elements: readonly T[], libelle: (t: T) => string, nom: (t: T) => string): string[] {
  const premiers = elements.map(libelle);
  const nombre = premiers.reduce((m, x) => m.set(x, (m.get(x) ?? 0) + 1), new Map<string, number>());
  return libellesDistincts(
    premiers.map((l, i) => {
      const complet = nom(elements[i]!);
      return nombre.get(l)! > 1 && !l.includes(complet) ? `${l} · ${complet}` : l;
    }),
  );
}
