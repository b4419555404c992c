import { couleurSure } from '../referentiel/couleurs';

// Data reaches the page only as text nodes and attribute values, never as markup.

export type Enfant = Node | string | number | null | undefined | false;
export interface Proprietes {
  [attribut: string]: string | number | boolean | null | undefined | Record<string, (e: Event) => void>;
}

const SVG = 'http://www.w3.org/2000/svg';

function remplir<E extends Element>(el: E, props: Proprietes, enfants: Enfant[]): E {
  for (const [nom, valeur] of Object.entries(props)) {
    if (nom === 'on') {
      for (const [type, rappel] of Object.entries(valeur as Record<string, (e: Event) => void>)) el.addEventListener(type, rappel);
    } else if (valeur === true) el.setAttribute(nom, '');
    else if (valeur !== false && valeur !== null && valeur !== undefined) {
      if (/^on/i.test(nom)) throw new Error(`attribut refusé : ${nom}`);
      el.setAttribute(nom, String(valeur));
    }
  }
  for (const e of enfants) {
    if (e === null || e === undefined || e === false) continue;
    el.append(typeof e === 'string' || typeof e === 'number' ? document.createTextNode(String(e)) : e);
  }
  return el;
}

export function el<K extends keyof HTMLElementTagNameMap>(tag: K, props: Proprietes = {}, ...enfants: Enfant[]): HTMLElementTagNameMap[K] {
  return remplir(document.createElement(tag), props, enfants);
}

export function svg<K extends keyof SVGElementTagNameMap>(tag: K, props: Proprietes = {}, ...enfants: Enfant[]): SVGElementTagNameMap[K] {
  return remplir(document.createElementNS(SVG, tag), props, enfants);
}

/** A colour from data, as a style declaration: only #RRGGBB passes, anything else gives the fallback. */
export function styleCouleur(propriete: string, couleur: unknown, repli?: string): string {
  return `${propriete}: ${couleurSure(couleur, repli)}`;
}
