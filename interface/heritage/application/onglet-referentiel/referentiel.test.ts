// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { charger } from '../chargement/demarrage';
import { stockageMemoire } from '../etat/stockage';
import { ecole } from '../referentiel/fixtures/ecole';
import { brancherOnglets, ouvrirVue } from '../onglets/barre-onglets';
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

// Changing pane scrolls to the top, which jsdom does not do.
beforeEach(() => { window.scrollTo = () => {}; });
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

describe('Validation', () => {
  it('pins the promotion on the previous version when the dialog is closed with Escape', () => {
    const st = stockageMemoire({
      'dnmade.data': JSON.stringify({ ...ecole(), activeDiplome: 'dE' }),
      'dnmade.promos': JSON.stringify([{ id: 'p1', debut: 2026, diplomeId: 'dE', liste: [] }]),
    });
    const etat = charger(st, { horloge: () => new Date('2026-10-15T10:00:00Z') });
    const racine = document.createElement('section');
    document.body.append(racine);
    const onglet = new OngletReferentiel(etat, racine);
    onglet.ouvrirConstituer(4);
    const valider = () => racine.querySelector<HTMLButtonElement>('.valider-version')!.click();
    valider();
    expect(document.querySelector('.message-bref')!.textContent).toBe('Référentiel validé — version du 15 octobre 2026, appliquée aux promotions de cette mention.');
    expect(document.querySelector('[role="dialog"]')).toBeNull();
    const v1 = JSON.parse(st.getItem('dnmade.data')!).valide.dE;

    valider();
    const dialogue = document.querySelector('[role="dialog"]')!;
    expect(dialogue.querySelector('.version-actuelle')!.textContent).toBe('actuellement : version du 15 octobre 2026');
    document.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
    expect(document.querySelector('[role="dialog"]')).toBeNull();
    expect(document.querySelector('.message-bref')!.textContent).toBe('Version validée, appliquée à aucune promotion en cours.');
    expect(JSON.parse(st.getItem('dnmade.promos')!)[0].refV).toBe(v1);
    expect(racine.querySelectorAll('.version')).toHaveLength(2);
  });
});

describe('the way in from a help text', () => {
  it('opens the tab on the pane it names', () => {
    const { racine } = monter();
    racine.className = 'vue';
    racine.dataset.vue = 'referentiel';
    racine.hidden = true;
    const autre = Object.assign(document.createElement('section'), { className: 'vue', hidden: false });
    autre.dataset.vue = 'etablissement';
    const lien = document.createElement('button');
    autre.append(lien);
    document.body.append(autre);
    for (const vue of ['referentiel', 'etablissement']) {
      const o = Object.assign(document.createElement('button'), { textContent: vue });
      o.setAttribute('role', 'tab');
      o.dataset.vue = vue;
      document.body.prepend(o);
    }
    brancherOnglets(document, { kind: 'desktop', auto: 'desktop', force: 'auto', phone: false });
    ouvrirVue(lien, { vue: 'referentiel', volet: 'definir', kind: 'competences' });
    expect([racine.hidden, autre.hidden]).toEqual([false, true]);
    expect(racine.querySelector('.panneau-definir h2')!.textContent).toBe('Définir · Compétences');
    ouvrirVue(lien, { vue: 'referentiel', volet: 'explorer' });
    expect(racine.querySelector('.panneau-explorer h2')!.textContent).toBe('Référentiel chargé');
  });
});
