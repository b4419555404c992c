// A seeded random source: the same seed replays the same choices (gestures, texts, pauses, kills).
export function generateur(graine) {
  let a = graine >>> 0;
  const suivant = () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  const entier = (min, max) => min + Math.floor(suivant() * (max - min + 1));
  return {
    suivant,
    entier,
    choisir: (liste) => liste[Math.floor(suivant() * liste.length)],
    /** One of the items, each with its weight (`poids`). */
    pondere(liste) {
      const total = liste.reduce((s, x) => s + x.poids, 0);
      let r = suivant() * total;
      for (const x of liste) if ((r -= x.poids) < 0) return x;
      return liste.at(-1);
    },
    /** A short French text of letters, accents and spaces, as a teacher types it. */
    texte(min = 3, max = 14) {
      const lettres = 'abcdefghijklmnopqrstuvwxyzéèàçô';
      let t = '';
      const n = entier(min, max);
      for (let i = 0; i < n; i++) t += i && entier(0, 6) === 0 ? ' ' : lettres[entier(0, lettres.length - 1)];
      return t.trim() || 'x';
    },
  };
}
