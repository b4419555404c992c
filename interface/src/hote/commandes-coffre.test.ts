import { describe, expect, it } from 'vitest';
import { commandesCoffre } from './commandes-coffre';
import { ErreurCoffre, messageErreur } from './erreurs';
import type { Hote } from './hote';
import type { Epissure } from '../stockage/difference';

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
    ['a map holding a number', () => repond({ jeton: 'j', entrees: { a: 'x', b: 1 } }).ouvrir('motdepasse'), 'fichier-illisible'],
    ['an array for a map', () => repond(['x']).lire(), 'fichier-illisible'],
    ['null for a map', () => repond(null).ouvrirParSecours('c', 'motdepasse'), 'fichier-illisible'],
    ['a map without its token', () => repond({ a: 'x' }).lire(), 'fichier-illisible'],
    ['a known code', () => rejette('acces-refuse').ouvrir('x'), 'acces-refuse'],
    ['an unknown code', () => rejette('coffre-en-feu').lire(), 'interne'],
    ['a bridge refusal', () => rejette(new Error('argument manquant')).enregistrer({}), 'interne'],
  ])('%s', async (_nom, appel, attendu) => {
    expect(await code(appel())).toBe(attendu);
  });

  it('keeps the order and odd keys of a map, and reads anything but true as a cancelled take-over', async () => {
    const carte = await repond({ jeton: 'j', entrees: JSON.parse('{"z":"1","__proto__":"2","a":"3"}') }).lire();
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
      '{"entrees":{"__proto__":"2","a":"3","z":"1","é":"4"},"jeton":true}',
      '{"entrees":{"a":"1","b":"2"},"jeton":true}',
    ]);
  });

  it('shows the French message, the technical text only in the error itself', () => {
    const e = new ErreurCoffre('disque-inaccessible');
    expect(e.message).toBe('erreur du coffre : disque-inaccessible');
    expect(messageErreur(e)).toBe("Impossible de lire ou d'écrire sur le disque. Vérifiez l'espace libre et réessayez.");
    expect(messageErreur(new Error('coffre-absent'))).toBe("Une erreur inattendue s'est produite. Réessayez.");
  });
});

// A host holding one map and the token of the map it last acknowledged, as the real one does.
function hoteCoffre(initiale: Record<string, string>) {
  const etat = { carte: { ...initiale }, jeton: 0, appels: [] as string[], refuser: new Set<string>() };
  const repondre = (): { jeton: string } => ({ jeton: String(++etat.jeton) });
  const h: Hote = {
    ...hote(async () => null),
    invoquer: async (nom, args = {}) => {
      etat.appels.push(nom);
      if (etat.refuser.has(nom)) throw 'disque-inaccessible';
      if (nom === 'lire_coffre') return { ...repondre(), entrees: { ...etat.carte } };
      if (nom === 'enregistrer_coffre') {
        etat.carte = { ...(args.entrees as Record<string, string>) };
        return repondre();
      }
      if (nom !== 'modifier_coffre') throw new Error('commande inconnue');
      if (args.base !== String(etat.jeton)) throw 'base-perimee';
      const carte = { ...etat.carte, ...(args.remplacees as Record<string, string>) };
      for (const cle of args.retirees as string[]) delete carte[cle];
      for (const e of args.epissures as Epissure[]) {
        const v = carte[e.cle] as string;
        carte[e.cle] = v.slice(0, e.debut) + e.texte + v.slice(e.debut + e.longueur);
      }
      etat.carte = carte;
      return repondre();
    },
  };
  return { etat, commandes: commandesCoffre(h) };
}

describe('a save sends what changed since the map the host acknowledged', () => {
  const fiches = '[{"id":"f1"}]'.repeat(1000);

  it('sends changes after a read, and the whole map again after any refusal, losing nothing', async () => {
    const { etat, commandes } = hoteCoffre({ fiches, journal: 'j' });
    const lue = await commandes.lire();
    const une = { ...lue, fiches: fiches.replace('f1', 'f2'), note: 'n' };
    await commandes.enregistrer(une);
    expect(etat.appels.at(-1)).toBe('modifier_coffre');
    expect(etat.carte).toEqual(une);

    // The host no longer holds the base (locked and opened again elsewhere): the whole map goes.
    etat.jeton += 10;
    const deux = { ...une, journal: 'j2' };
    await commandes.enregistrer(deux);
    expect(etat.appels.slice(-2)).toEqual(['modifier_coffre', 'enregistrer_coffre']);
    expect(etat.carte).toEqual(deux);

    // A failed save is not taken as the base: the next one sends the whole map.
    etat.refuser.add('modifier_coffre').add('enregistrer_coffre');
    const trois = { ...deux, note: 'n3' };
    expect(await code(commandes.enregistrer(trois))).toBe('disque-inaccessible');
    etat.refuser.clear();
    etat.appels.length = 0;
    const quatre = { fiches: trois.fiches, note: 'n4' };
    await commandes.enregistrer(quatre);
    expect(etat.appels).toEqual(['enregistrer_coffre']);
    expect(etat.carte).toEqual(quatre);
    await commandes.enregistrer({ ...quatre, note: 'n5' });
    expect(etat.appels).toEqual(['enregistrer_coffre', 'modifier_coffre']);
    expect(etat.carte).toEqual({ ...quatre, note: 'n5' });
  });

  it('gives the caller a map of its own: one changed in place is still saved', async () => {
    const { etat, commandes } = hoteCoffre({ fiches, journal: 'j' });
    const lue = await commandes.lire();
    lue.journal = 'j2';
    delete lue.fiches;
    await commandes.enregistrer(lue);
    expect(etat.appels.at(-1)).toBe('modifier_coffre');
    expect(etat.carte).toEqual({ journal: 'j2' });
  });
});
