import { COULEUR_NEUTRE } from './codes';

const HEX = /^#[0-9a-fA-F]{6}$/;

/** A colour from data is used only when it is #RRGGBB. */
export function couleurSure(c: unknown, repli = COULEUR_NEUTRE): string {
  return typeof c === 'string' && HEX.test(c.trim()) ? c.trim() : repli;
}

/** A colour derived from a text, for elements that have none. */
export function hueOf(texte: string): string {
  let h = 0;
  for (let i = 0; i < texte.length; i++) h = (h * 31 + texte.charCodeAt(i)) % 360;
  return hslVersHex(h, 0.52, 0.6);
}

export function hslVersHex(h: number, s: number, l: number): string {
  const a = s * Math.min(l, 1 - l);
  const composante = (n: number) => {
    const k = (n + h / 30) % 12;
    const v = l - a * Math.max(-1, Math.min(k - 3, 9 - k, 1));
    return Math.round(v * 255).toString(16).padStart(2, '0');
  };
  return `#${composante(0)}${composante(8)}${composante(4)}`;
}
