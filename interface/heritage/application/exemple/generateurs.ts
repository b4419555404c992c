// The example's two deterministic generators: the same seed always gives the same example.

/** Results generator: a linear congruence computed in plain doubles (the product is rounded first). */
export function demoRng(graine: number): () => number {
  let x = graine === 0 ? 7 : graine;
  return () => {
    x = (x * 1103515245 + 12345) % 2147483648;
    return x / 2147483648;
  };
}

/** Generator of the generated set, with its derived picks. */
export class GenerateurMasse {
  private etat: number;
  constructor(graine = 20251) {
    this.etat = graine;
  }
  tirer(): number {
    this.etat = (this.etat * 16807) % 2147483647;
    return (this.etat - 1) / 2147483646;
  }
  /** An integer from `min` to `max`, both included. */
  entre(min: number, max: number): number {
    return min + Math.floor(this.tirer() * (max - min + 1));
  }
  choisir<T>(liste: readonly T[]): T {
    return liste[Math.floor(this.tirer() * liste.length)]!;
  }
  melanger<T>(liste: readonly T[]): T[] {
    const copie = liste.slice();
    for (let i = copie.length - 1; i >= 1; i--) {
      const j = Math.floor(this.tirer() * (i + 1));
      [copie[i], copie[j]] = [copie[j]!, copie[i]!];
    }
    return copie;
  }
}
