// Promotions may share a name or a short name: where they are offered side by side, each must read differently.

/** The labels, with the full name added to a shared short label, then a number to those still alike. */
export function departager<T>(elements: readonly T[], libelle: (t: T) => string, nom: (t: T) => string): string[] {
  const compter = (l: readonly string[]) => l.reduce((m, x) => m.set(x, (m.get(x) ?? 0) + 1), new Map<string, number>());
  const premiers = elements.map(libelle);
  const n1 = compter(premiers);
  const seconds = premiers.map((l, i) => {
    const complet = nom(elements[i]!);
    return n1.get(l)! > 1 && !l.includes(complet) ? `${l} · ${complet}` : l;
  });
  const n2 = compter(seconds);
  const rangs = new Map<string, number>();
  return seconds.map((l) => {
    if (n2.get(l)! < 2) return l;
    const k = (rangs.get(l) ?? 0) + 1;
    rangs.set(l, k);
    return `${l} (${k})`;
  });
}
