// Identifiers are opaque: nothing parses them. Random characters come from the cryptographic source.

const BASE36 = '0123456789abcdefghijklmnopqrstuvwxyz';

function caracteresAleatoires(n: number): string {
  let s = '';
  const octets = new Uint8Array(n * 2);
  while (s.length < n) {
    crypto.getRandomValues(octets);
    // 252 = 7 × 36: rejecting the bytes above it keeps every character equally likely.
    for (const o of octets) if (o < 252 && s.length < n) s += BASE36[o % 36];
  }
  return s;
}

/** Prefix, the milliseconds since the epoch in base 36, and three random base-36 characters. */
export function newId(prefixe: string, maintenantMs: number = Date.now()): string {
  return prefixe + maintenantMs.toString(36) + caracteresAleatoires(3);
}

/** Seven random base-36 characters, drawn again while `enUsage` says the id is taken. */
export function uid(enUsage: (id: string) => boolean = () => false): string {
  for (;;) {
    const id = caracteresAleatoires(7);
    if (!enUsage(id)) return id;
  }
}

/** A new teacher: "t" and the milliseconds in base 36. */
export function idEnseignant(maintenantMs: number = Date.now()): string {
  return 't' + maintenantMs.toString(36);
}
