// A deterministic JSON text for comparisons and fingerprints: members sorted by key in UTF-16
// code-unit order, undefined members dropped, no spaces.
export function jsonCanonique(valeur: unknown): string {
  if (valeur === null || valeur === undefined) return 'null';
  if (Array.isArray(valeur)) {
    const parties: string[] = [];
    // An index loop, so that holes are written as null rather than skipped.
    for (let i = 0; i < valeur.length; i++) parties.push(jsonCanonique(valeur[i]));
    return '[' + parties.join(',') + ']';
  }
  switch (typeof valeur) {
    case 'string':
    case 'boolean':
      return JSON.stringify(valeur);
    case 'number':
      return JSON.stringify(valeur); // non-finite numbers come out as null, as in JSON
    case 'object': {
      const objet = valeur as Record<string, unknown>;
      const cles = Object.keys(objet).sort(); // default sort compares UTF-16 code units
      const membres: string[] = [];
      for (const cle of cles) {
        if (objet[cle] === undefined) continue;
        membres.push(JSON.stringify(cle) + ':' + jsonCanonique(objet[cle]));
      }
      return '{' + membres.join(',') + '}';
    }
    default:
      return 'null';
  }
}
