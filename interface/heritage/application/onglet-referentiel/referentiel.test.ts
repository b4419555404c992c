// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { charger } from '../chargement/demarrage';
import { stockageMemoire } from '../etat/stockage';
import { OngletReferentiel } from './referentiel';

function monter() {
  const st = stockageMemoire({});
  const etat = charger(st);
  const racine = document.createElement('section');
  document.body.append(racine);
  const onglet = new OngletReferentiel(etat, racine);
  onglet.peindre();
  const saisir = (champ: HTMLInputElement | HTMLTextAreaElement, texte: string) => {
    champ.value = texte;
    champ.dispatchEvent(new Event('input', { bubbles: true }));
  };
  const stocke = () => JSON.parse(st.getItem('dnmade.data')!);
  return { st, etat, racine, onglet, saisir, stocke };
}

afterEach(() => document.body.replaceChildren());

describe('Définir', () => {
  it('stores each keystroke of a new item', () => {
    const { racine, onglet, saisir, stocke } = monter();
    onglet.ouvrirDefinir('blocs');
    racine.querySelector<HTMLButtonElement>('.panneau-definir .nouveau')!.click();
    const ligne = [...racine.querySelectorAll('.panneau-definir .ligne[data-id]')].at(-1)!;
    expect(document.activeElement).toBe(ligne.querySelector('.champ-num'));
    saisir(ligne.querySelector<HTMLInputElement>('.champ-nom')!, 'Concevoir');
    expect(stocke().dico.blocs).toMatchObject([{ num: '1', nom: 'Concevoir' }]);
  });
});
