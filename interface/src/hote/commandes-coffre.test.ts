import { describe, expect, it } from 'vitest';
import { commandesCoffre } from './commandes-coffre';
import { ErreurCoffre, messageErreur } from './erreurs';
import type { Hote } from './hote';

const hote = (reponse: () => Promise<unknown>): Hote => ({
  invoquer: reponse,
  invoquerOctets: reponse,
  ecouter: () => () => undefined,
});
const repond = (valeur: unknown) => commandesCoffre(hote(async () => valeur));
const rejette = (valeur: unknown) => commandesCoffre(hote(async () => Promise.reject(valeur)));
const code = (p: Promise<unknown>) => p.then(() => 'réussi', (e: unknown) => (e instanceof ErreurCoffre ? e.code : 'autre'));

describe('vault command answers are checked before they are trusted', () => {
  it.each([
    ['a wrong state text', () => repond('ferme').etat(), 'interne'],
    ['a creation without a code', () => repond({ code: 'X' }).creer('motdepasse'), 'interne'],
    ['a map holding a number', () => repond({ a: 'x', b: 1 }).ouvrir('motdepasse'), 'fichier-illisible'],
    ['an array for a map', () => repond(['x']).lire(), 'fichier-illisible'],
    ['null for a map', () => repond(null).ouvrirParSecours('c', 'motdepasse'), 'fichier-illisible'],
    ['a known code', () => rejette('acces-refuse').ouvrir('x'), 'acces-refuse'],
    ['an unknown code', () => rejette('coffre-en-feu').lire(), 'interne'],
    ['a bridge refusal', () => rejette(new Error('argument manquant')).enregistrer({}), 'interne'],
  ])('%s', async (_nom, appel, attendu) => {
    expect(await code(appel())).toBe(attendu);
  });

  it('keeps the order and odd keys of a map, and reads anything but true as a cancelled take-over', async () => {
    const carte = await repond(JSON.parse('{"z":"1","__proto__":"2","a":"3"}')).lire();
    expect(Object.entries(carte)).toEqual([['z', '1'], ['__proto__', '2'], ['a', '3']]);
    expect(await repond(false).installer()).toBe(false);
    expect(await repond('true').installer()).toBe(false);
    expect(await repond(true).installer()).toBe(true);
  });

  it('sends a map to save with its keys in ascending order, its entries unchanged', async () => {
    const envoyes: unknown[] = [];
    const commandes = commandesCoffre({ ...hote(async () => null), invoquer: async (_nom, args) => void envoyes.push(args) });
    const carte = JSON.parse('{"z":"1","__proto__":"2","a":"3","é":"4"}');
    await commandes.enregistrer(carte);
    await commandes.enregistrer({ a: '1', b: '2' });
    expect(envoyes.map((a) => JSON.stringify(a))).toEqual([
      '{"entrees":{"__proto__":"2","a":"3","z":"1","é":"4"}}',
      '{"entrees":{"a":"1","b":"2"}}',
    ]);
  });

  it('shows the French message, the technical text only in the error itself', () => {
    const e = new ErreurCoffre('disque-inaccessible');
    expect(e.message).toBe('erreur du coffre : disque-inaccessible');
    expect(messageErreur(e)).toBe("Impossible de lire ou d'écrire sur le disque. Vérifiez l'espace libre et réessayez.");
    expect(messageErreur(new Error('coffre-absent'))).toBe("Une erreur inattendue s'est produite. Réessayez.");
  });
});
